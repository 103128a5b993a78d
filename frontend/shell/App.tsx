import type { CSSProperties } from 'react';

const screen: CSSProperties = {
  flex: 1,
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  background: 'linear-gradient(160deg, #eef4ff 0%, #dfe9fb 100%)',
};

const title: CSSProperties = {
  margin: 0,
  color: '#1e3a8a',
  font: '600 40px/1.2 system-ui, sans-serif',
  letterSpacing: '0.01em',
};

export function App() {
  return (
    <main style={screen}>
      <h1 style={title}>Mentorvale</h1>
    </main>
  );
}
