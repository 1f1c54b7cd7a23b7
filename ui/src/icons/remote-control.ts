import { strokeIcon } from './stroke-icon';

export default strokeIcon('RemoteControlIcon', [
  'M8 2h8v20H8z',
  'M12 5a2 2 0 1 0 0 4 2 2 0 1 0 0-4z',
  'M10.5 13h.01',
  'M13.5 13h.01',
  'M10.5 16h.01',
  'M13.5 16h.01',
  'M10.5 19h3',
]);
