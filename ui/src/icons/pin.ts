import { strokeIcon } from './stroke-icon';

export default strokeIcon('PinIcon', [
  'M9 3h6l-1 6 4 4H6l4-4z',
  'M12 13v8',
]);
