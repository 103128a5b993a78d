import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { installDesktopScroll } from './desktop/desktopScroll';
import { installDialogShim } from './desktop/dialogShim';
import { App } from './app/App';

installDialogShim();
installDesktopScroll();

const root = document.getElementById('root');
if (!root) throw new Error('[main] the page has no #root element');
createRoot(root).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
