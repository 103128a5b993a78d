import { act, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Mascot, type MascotHandle } from './Mascot';

const figure = () => screen.getByRole('img');
const part = (name: string) => figure().querySelector<HTMLElement>(`[data-part="${name}"]`) as HTMLElement;
const eyes = () => [...part('eyes').children] as HTMLElement[];
const moveLayer = () => figure().firstElementChild as HTMLElement;

function wait(ms: number): void {
  act(() => {
    vi.advanceTimersByTime(ms);
  });
}

const animate = vi.fn<(keyframes: Keyframe[], options: KeyframeAnimationOptions) => { cancel: () => void }>(() => ({ cancel: vi.fn() }));
const blinkCalls = () => animate.mock.calls.filter(([keyframes]) => JSON.stringify(keyframes).includes('scaleY(0.06)')).length;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'Date'] });
  animate.mockClear();
  Object.defineProperty(HTMLElement.prototype, 'animate', { configurable: true, writable: true, value: animate });
});
afterEach(() => {
  vi.useRealTimers();
  Reflect.deleteProperty(HTMLElement.prototype, 'animate');
});

describe('Mascot', () => {
  it('draws the eyes of its mood at its size and names the mood', () => {
    render(<Mascot size={240} mood="celebrating" />);
    expect(figure().getAttribute('aria-label')).toBe('Vale, your study companion, looking celebrating');
    expect(figure().style.height).toBe('264px');
    expect([eyes()[0]?.style.width, eyes()[0]?.style.height, part('eyes').style.gap]).toEqual(['34px', '18px', '30px']);
  });

  it('draws an unknown mood with happy eyes and still names it', () => {
    render(<Mascot mood="grumpy" />);
    expect(figure().getAttribute('aria-label')).toBe('Vale, your study companion, looking grumpy');
    expect([eyes()[0]?.style.width, eyes()[0]?.style.height]).toEqual(['15px', '15px']);
  });

  it('turns the thinking eyes towards each other', () => {
    render(<Mascot mood="thinking" />);
    expect(eyes().map((eye) => eye.style.transform)).toEqual(['rotate(10deg)', 'rotate(-10deg)']);
  });

  it('covers its eyes with a spring and uncovers them again', () => {
    const { rerender } = render(<Mascot animate={false} />);
    expect(part('eyes').style.transform).toBe('scaleY(1)');
    rerender(<Mascot animate={false} covering />);
    expect(figure().getAttribute('aria-label')).toBe('Vale is covering its eyes while you type your password');
    wait(2000);
    expect(part('eyes').style.transform).toBe('scaleY(0)');
    expect(part('left-hand').style.transform).toBe('translate(11px, -20px) rotate(-28deg)');
    expect(part('right-hand').style.transform).toBe('translate(-11px, -20px) rotate(28deg)');
    rerender(<Mascot animate={false} />);
    wait(2000);
    expect(part('eyes').style.transform).toBe('scaleY(1)');
    expect(part('left-hand').style.transform).toBe('translate(0px, 14px) rotate(0deg)');
  });

  it.each(['celebrate', 'encourage', 'cheer'] as const)('performs %s when asked, even without idle motion', (move) => {
    const handle = createRef<MascotHandle>();
    render(<Mascot ref={handle} animate={false} />);
    const rest = moveLayer().style.transform;
    act(() => {
      handle.current?.[move]();
    });
    wait(120);
    expect(moveLayer().style.transform).not.toBe(rest);
    wait(5000);
    expect(moveLayer().style.transform).toBe(rest);
  });

  it('blinks after a random wait while animated, never when sleepy, still or covering', () => {
    const { rerender } = render(<Mascot random={() => 0.5} />);
    wait(3700);
    expect(blinkCalls()).toBe(0);
    wait(100);
    expect(blinkCalls()).toBe(1);
    for (const props of [{ mood: 'sleepy' }, { animate: false }, { covering: true }]) {
      animate.mockClear();
      rerender(<Mascot random={() => 0.5} {...props} />);
      wait(20000);
      expect(blinkCalls()).toBe(0);
    }
  });

  it('bobs and pulses only while animated', () => {
    const { rerender } = render(<Mascot animate={false} />);
    expect(animate).not.toHaveBeenCalled();
    rerender(<Mascot />);
    expect(animate.mock.calls.map(([, options]) => options.duration)).toEqual([2000, 1100]);
  });
});
