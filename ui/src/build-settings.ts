// Addresses fixed when the interface is built (VITE_TV_SERVICE_BASE, VITE_TV_CHESSDB_BASE, VITE_TV_DOCS_URL).
export const SERVICE_BASE: string = import.meta.env.VITE_TV_SERVICE_BASE ?? 'https://service.tolvane.com';
// The public xiangqi cloud database.
export const CHESSDB_BASE: string = import.meta.env.VITE_TV_CHESSDB_BASE ?? 'https://www.chessdb.cn';
// The online documentation, opened in the system browser from the help menu.
export const DOCS_URL: string = import.meta.env.VITE_TV_DOCS_URL ?? 'https://docs.tolvane.com/jieqi/';
