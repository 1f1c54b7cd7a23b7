// The application's title, shown in its title bar and carried by its own window.
export const APP_TITLE = 'Tolvane揭棋';
