import { strokeIcon } from './stroke-icon';

export default strokeIcon('LightningIcon', [
  'M13 2L4 14h7l-1 8 9-12h-7z',
]);
