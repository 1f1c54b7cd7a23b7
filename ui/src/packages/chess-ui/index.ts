import './board.css';

export * from './skins';
