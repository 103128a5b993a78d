import { createRoot } from 'react-dom/client';
import { useShownPalette } from '../../shell/theme/shownTheme';
import { openCamera } from './camera';
import { CameraCapture } from './CameraCapture';
import type { DecodedImage } from './pickers';

function ThemedCapture({ open, onFinish }: { open: () => Promise<MediaStream>; onFinish: Parameters<typeof CameraCapture>[0]['onFinish'] }) {
  const theme = useShownPalette();
  return <CameraCapture open={open} onFinish={onFinish} theme={theme} />;
}

/**
 * Shows the capture view over whatever is drawn, in a root of its own at the end of the page (as
 * the dialogs are), and answers the photo taken, or none when it was cancelled. Fails with a
 * `PickerError` when the camera does not serve.
 */
export function takePhotoWithCamera(open: () => Promise<MediaStream> = openCamera): Promise<DecodedImage | null> {
  return new Promise((resolve, reject) => {
    const container = document.createElement('div');
    container.id = 'mv-camera';
    document.body.append(container);
    const root = createRoot(container);
    root.render(
      <ThemedCapture
        open={open}
        onFinish={(result) => {
          // The camera is already off; the view goes once React has finished this event.
          setTimeout(() => {
            root.unmount();
            container.remove();
          }, 0);
          if (result instanceof Error) reject(result);
          else resolve(result);
        }}
      />,
    );
  });
}
