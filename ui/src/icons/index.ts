import { defineAsyncComponent } from 'vue';

// The icons that are not part of the component kit, each loaded when first drawn.
export const icons = {
  addComputer: defineAsyncComponent(() => import('./add-computer')),
  arrowUpDown: defineAsyncComponent(() => import('./arrow-up-down')),
  eye: defineAsyncComponent(() => import('./eye')),
  eyeOff: defineAsyncComponent(() => import('./eye-off')),
  floatWindow: defineAsyncComponent(() => import('./float-window')),
  lightning: defineAsyncComponent(() => import('./lightning')),
  pin: defineAsyncComponent(() => import('./pin')),
  qq: defineAsyncComponent(() => import('./qq')),
  remoteControl: defineAsyncComponent(() => import('./remote-control')),
  rotateCw: defineAsyncComponent(() => import('./rotate-cw')),
  wechat: defineAsyncComponent(() => import('./wechat')),
};
