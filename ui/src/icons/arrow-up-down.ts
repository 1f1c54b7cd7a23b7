import { strokeIcon } from './stroke-icon';

export default strokeIcon('ArrowUpDownIcon', [
  'M7 3v18',
  'M3 7l4-4 4 4',
  'M17 21V3',
  'M13 17l4 4 4-4',
]);
