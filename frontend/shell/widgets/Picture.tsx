import { type CSSProperties, useState } from 'react';

export interface PictureProps {
  src: string;
  /** Empty for a picture that only illustrates what the text beside it says. */
  alt?: string;
  style?: CSSProperties;
  loading?: 'lazy' | 'eager';
}

/**
 * A picture that, when it fails to load (a diagram not kept offline, a server away), leaves its
 * place blank rather than drawing the browser's broken-picture frame; what it stands beside stays
 * usable.
 */
export function Picture({ src, alt = '', style, loading }: PictureProps) {
  // The address that failed: a new one is tried afresh.
  const [broken, setBroken] = useState<string | null>(null);
  return (
    <img
      src={src}
      alt={alt}
      loading={loading}
      onError={() => {
        setBroken(src);
      }}
      style={{ ...style, visibility: broken === src ? 'hidden' : 'visible' }}
    />
  );
}
