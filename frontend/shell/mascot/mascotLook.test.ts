// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { BOX_HEIGHT, BULB, canBlink, coverPose, eyeShape, HEAD, LEFT_HAND, mascotLabel, RIGHT_HAND, STEM } from './mascotLook';

describe('the figure’s layout', () => {
  it('rests the head on the bottom edge with the antenna on top, overlapping by 2', () => {
    expect(HEAD.top + HEAD.height).toBe(BOX_HEIGHT);
    expect(STEM.top + STEM.height - HEAD.top).toBe(2);
    expect(BULB.top + BULB.height).toBe(STEM.top);
  });

  it('puts the hands 16 above the bottom, 4 outside the head on either side', () => {
    expect(BOX_HEIGHT - (LEFT_HAND.top + LEFT_HAND.height)).toBe(16);
    expect(HEAD.left - LEFT_HAND.left).toBe(4);
    expect(RIGHT_HAND.left + RIGHT_HAND.width - (HEAD.left + HEAD.width)).toBe(4);
  });
});

describe('eyes and blinking', () => {
  it('draws an unknown mood with happy eyes', () => {
    expect(eyeShape('grumpy')).toEqual(eyeShape('happy'));
    expect(eyeShape('toString')).toEqual(eyeShape('happy'));
  });

  it.each([
    ['happy', true, false, true],
    ['thinking', true, false, true],
    ['sleepy', true, false, false],
    ['happy', false, false, false],
    ['happy', true, true, false],
    ['grumpy', true, false, true],
  ])('%s with animate %s and covering %s blinks: %s', (mood, animate, covering, blinks) => {
    expect(canBlink(mood, animate, covering)).toBe(blinks);
  });
});

describe('coverPose', () => {
  it.each([
    [0, { offsetY: 14, inward: 0, turn: 0, eyeScale: 1 }],
    [1, { offsetY: -20, inward: 11, turn: 28, eyeScale: 0 }],
    [0.5, { offsetY: -3, inward: 5.5, turn: 14, eyeScale: 0.5 }],
  ])('at %s', (cover, pose) => {
    expect(coverPose(cover)).toEqual(pose);
  });
});

describe('mascotLabel', () => {
  it('names the given mood, even one drawn as happy, unless the eyes are covered', () => {
    expect(mascotLabel('grumpy', false)).toBe('Vale, your study companion, looking grumpy');
    expect(mascotLabel('happy', true)).toBe('Vale is covering its eyes while you type your password');
  });
});
