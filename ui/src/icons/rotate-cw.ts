import { strokeIcon } from './stroke-icon';

export default strokeIcon('RotateCwIcon', [
  'M21 12a9 9 0 1 1-2.6-6.4',
  'M21 3v6h-6',
]);
