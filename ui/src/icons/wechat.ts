import { strokeIcon } from './stroke-icon';

export default strokeIcon('WechatIcon', [
  'M9 4C5 4 2 6.7 2 10c0 1.9 1 3.6 2.6 4.7L4 17l2.7-1.4c.7.2 1.5.3 2.3.3',
  'M15 9c-3.9 0-7 2.5-7 5.5S11.1 20 15 20c.8 0 1.6-.1 2.3-.4L20 21l-.6-2.3c1.6-1.1 2.6-2.6 2.6-4.2C22 11.5 18.9 9 15 9z',
  'M6.5 8h.01',
  'M11 8h.01',
  'M13 13h.01',
  'M17 13h.01',
]);
