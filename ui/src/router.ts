import { createRouter, createWebHashHistory } from 'vue-router';
import Game from './views/Game.vue';

export function createAppRouter() {
  const router = createRouter({
    history: createWebHashHistory(),
    routes: [
      { path: '/', redirect: '/index' },
      { path: '/index', name: 'Game', component: Game },
    ],
  });
  router.onError((error, to, from) => {
    console.error('路由导航错误:', to.fullPath, from.fullPath, error);
  });
  return router;
}
