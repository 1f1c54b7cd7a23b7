import { strokeIcon } from './stroke-icon';

export default strokeIcon('QqIcon', [
  'M12 3c-3.3 0-5 2.7-5 6v2l-2 4c1 .5 2 .2 2.5-.5.5 2 2 3.5 4.5 3.5s4-1.5 4.5-3.5c.5.7 1.5 1 2.5.5l-2-4V9c0-3.3-1.7-6-5-6z',
  'M8 19c-1 .5-2 1-2 2h12c0-1-1-1.5-2-2',
]);
