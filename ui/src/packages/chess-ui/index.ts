import './board.css';

export * from './geometry';
export * from './images';
export * from './scene';
export * from './skins';
