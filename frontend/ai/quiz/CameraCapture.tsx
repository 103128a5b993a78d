import { type CSSProperties, useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import { Icon } from '../../shell/widgets/Icon';
import { useModalFocus } from '../../shell/widgets/modalFocus';
import { modalButton, modalPanel, modalScrim } from '../../shell/widgets/modalLook';
import { Spinner } from '../../shell/widgets/Spinner';
import { FONT, type ThemePalette } from '../../shell/theme/theme';
import { stopStream } from './camera';
import { CAMERA_FAILURES, CAMERA_TEXTS, cameraFailureText } from './cameraRules';
import { PHOTOS_UNSUPPORTED, PickerError, TEXTS } from './makeQuizRules';
import type { DecodedImage } from './pickers';

/** What the view ends with: the photo taken, none (cancelled), or why the camera did not serve. */
export type CaptureResult = DecodedImage | null | PickerError;

export interface CameraCaptureProps {
  /** Opens the camera; fails with a `PickerError` in the student's words. */
  open: () => Promise<MediaStream>;
  /** Called once, after the camera has been let go. */
  onFinish: (result: CaptureResult) => void;
  theme: ThemePalette;
}

type Phase = 'starting' | 'live' | 'taken';

/**
 * The camera's live picture with a shutter; the photo taken is shown with "Use this photo" and
 * "Take another". Every way out (using the photo, cancelling, Escape, a failure, the view going
 * away) stops the camera's tracks, so its light never stays on.
 */
export function CameraCapture({ open, onFinish, theme }: CameraCaptureProps) {
  const titleId = useId();
  const [phase, setPhase] = useState<Phase>('starting');
  // The live picture has its size: a photo can be taken.
  const [ready, setReady] = useState(false);
  const panel = useRef<HTMLDivElement>(null);
  const video = useRef<HTMLVideoElement>(null);
  const still = useRef<HTMLCanvasElement>(null);
  const stream = useRef<MediaStream | null>(null);
  const cancelButton = useRef<HTMLButtonElement>(null);
  const mainButton = useRef<HTMLButtonElement>(null);
  const finished = useRef(false);
  const finishCall = useRef(onFinish);
  useLayoutEffect(() => {
    finishCall.current = onFinish;
  });

  // Lets the camera go, then answers; once.
  const finish = useCallback((result: CaptureResult) => {
    if (finished.current) return;
    finished.current = true;
    stopStream(stream.current);
    stream.current = null;
    finishCall.current(result);
  }, []);

  useEffect(() => {
    let gone = false;
    let opened: MediaStream | null = null;
    open().then(
      (given) => {
        opened = given;
        if (gone || finished.current) {
          stopStream(given);
          return;
        }
        stream.current = given;
        for (const track of given.getVideoTracks()) {
          track.addEventListener('ended', () => { finish(new PickerError(CAMERA_FAILURES.stopped)); });
        }
        const element = video.current;
        if (element) {
          element.srcObject = given;
          // Muted and inline, so no engine holds the picture back for a gesture; a refusal still
          // leaves the stream on the element, which shows it once the engine lets it.
          Promise.resolve(element.play()).catch(() => undefined);
        }
        setPhase('live');
      },
      (error: unknown) => {
        if (!gone) finish(error instanceof PickerError ? error : new PickerError(cameraFailureText(error)));
      },
    );
    return () => {
      gone = true;
      stopStream(opened);
      if (stream.current === opened) stream.current = null;
    };
  }, [open, finish]);

  const focusMain = useCallback(() => {
    (mainButton.current && !mainButton.current.disabled ? mainButton.current : cancelButton.current)?.focus();
  }, []);
  const onKeyDown = useModalFocus(panel, focusMain, () => { finish(null); });
  // Each step's own control takes the focus: the shutter once it can take a photo, then "Use this photo".
  useEffect(() => {
    focusMain();
  }, [focusMain, phase, ready]);

  const shoot = () => {
    const live = video.current;
    const canvas = still.current;
    if (!live || !canvas || live.videoWidth === 0 || live.videoHeight === 0) return;
    canvas.width = live.videoWidth;
    canvas.height = live.videoHeight;
    const context = canvas.getContext('2d');
    if (!context) {
      finish(new PickerError(PHOTOS_UNSUPPORTED));
      return;
    }
    context.drawImage(live, 0, 0, canvas.width, canvas.height);
    setPhase('taken');
  };

  const use = () => {
    const canvas = still.current;
    if (!canvas) return;
    finish({ image: canvas, width: canvas.width, height: canvas.height, close: () => undefined });
  };

  const scrim = modalScrim(0.72);
  const look: CSSProperties = { ...modalPanel(theme, 760), display: 'flex', flexDirection: 'column', gap: 12, padding: 18 };
  const picture: CSSProperties = { width: '100%', height: '100%', objectFit: 'contain' };
  const button = modalButton('cancel', false, theme);
  const main = modalButton('main', false, theme);

  return (
    // A press on the scrim keeps the focus in the view and does nothing.
    <div style={scrim} onMouseDown={(event) => { if (event.target === event.currentTarget) event.preventDefault(); }}>
      <div ref={panel} role="dialog" aria-modal="true" aria-labelledby={titleId} style={look} onKeyDown={onKeyDown}>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 4 }}>
          <h2 id={titleId} style={{ margin: 0, fontFamily: FONT.bold, fontSize: 19, lineHeight: 1.3 }}>
            {CAMERA_TEXTS.title}
          </h2>
          <p style={{ margin: 0, fontSize: 14, lineHeight: 1.45, color: theme.textSecondary }}>{TEXTS.photoTip}</p>
        </div>

        <div style={{ position: 'relative', height: 'min(56vh, 440px)', minHeight: 200, borderRadius: 12, overflow: 'hidden', background: '#000000' }}>
          <video
            ref={video}
            aria-label={CAMERA_TEXTS.live}
            muted
            playsInline
            autoPlay
            onLoadedMetadata={() => { setReady(true); }}
            style={{ ...picture, display: phase === 'live' ? 'block' : 'none' }}
          />
          <canvas ref={still} role="img" aria-label={CAMERA_TEXTS.still} style={{ ...picture, display: phase === 'taken' ? 'block' : 'none' }} />
          {phase === 'starting' && (
            <div style={{ position: 'absolute', inset: 0, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: 12, color: '#FFFFFF', fontFamily: FONT.medium, fontSize: 15 }}>
              <Spinner label={CAMERA_TEXTS.starting} size={28} />
              <span aria-hidden="true">{CAMERA_TEXTS.starting}</span>
            </div>
          )}
        </div>

        <div style={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 10 }}>
          <button ref={cancelButton} type="button" style={button} onClick={() => { finish(null); }}>
            {CAMERA_TEXTS.cancel}
          </button>
          <span style={{ flex: 1 }} />
          {phase === 'live' && (
            <button
              ref={mainButton}
              type="button"
              aria-label={CAMERA_TEXTS.shutter}
              title={CAMERA_TEXTS.shutter}
              disabled={!ready}
              onClick={shoot}
              style={{ ...main, width: 64, height: 64, padding: 0, borderRadius: 32, display: 'flex', alignItems: 'center', justifyContent: 'center', opacity: ready ? 1 : 0.5, cursor: ready ? 'pointer' : 'default' }}
            >
              <Icon name="camera" size={28} color="#FFFFFF" />
            </button>
          )}
          {phase === 'taken' && (
            <>
              <button type="button" style={button} onClick={() => { setPhase('live'); }}>
                {CAMERA_TEXTS.again}
              </button>
              <button ref={mainButton} type="button" style={main} onClick={use}>
                {CAMERA_TEXTS.use}
              </button>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
