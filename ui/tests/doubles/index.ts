// The doubles that the browser harness runs in Node beside the page.
export { engineNode, type EngineNodeScript } from './engine-socket';
export { serviceDoubles, type ServiceWorld } from './services';
