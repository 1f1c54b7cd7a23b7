import { strokeIcon } from './stroke-icon';

export default strokeIcon('EyeIcon', [
  'M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z',
  'M12 9a3 3 0 1 0 0 6 3 3 0 1 0 0-6z',
]);
