import { strokeIcon } from './stroke-icon';

export default strokeIcon('FloatWindowIcon', [
  'M3 5h18v14H3z',
  'M12 11h7v6h-7z',
]);
