import { strokeIcon } from './stroke-icon';

export default strokeIcon('AddComputerIcon', [
  'M3 4h18v12H3z',
  'M8 20h8',
  'M12 16v4',
  'M12 7v6',
  'M9 10h6',
]);
