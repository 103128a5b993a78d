// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { CAMERA_FAILURES, cameraFailureText } from './cameraRules';

describe('cameraFailureText', () => {
  it.each([
    ['refused by the student or the desktop', new DOMException('denied', 'NotAllowedError'), CAMERA_FAILURES.refused],
    ['refused on an insecure page', new DOMException('insecure', 'SecurityError'), CAMERA_FAILURES.refused],
    ['no camera', new DOMException('none', 'NotFoundError'), CAMERA_FAILURES.none],
    ['no camera that fits what was asked', Object.assign(new Error('width'), { name: 'OverconstrainedError' }), CAMERA_FAILURES.none],
    ['a camera another program holds', new DOMException('busy', 'NotReadableError'), CAMERA_FAILURES.busy],
    ['an older engine\'s name for it', { name: 'TrackStartError' }, CAMERA_FAILURES.busy],
    ['anything else', new TypeError('broken'), CAMERA_FAILURES.other],
    ['a thrown text', 'NotAllowedError', CAMERA_FAILURES.other],
    ['nothing', undefined, CAMERA_FAILURES.other],
  ])('%s', (_what, error, text) => {
    expect(cameraFailureText(error)).toBe(text);
  });
});
