import { render } from '@testing-library/react';
import katex from 'katex';
import { describe, expect, it, vi } from 'vitest';
import { QuestionText } from './QuestionText';

describe('QuestionText', () => {
  it.each([[''], [null], [undefined]])('renders nothing for %j', (content) => {
    const { container } = render(<QuestionText content={content} />);
    expect(container.innerHTML).toBe('');
  });

  it('shows plain text exactly as written, line breaks kept', () => {
    const content = 'The price rose from $5 and $10\na < b & c';
    const { container } = render(<QuestionText content={content} textColor="#123456" fontSize={18} style={{ marginTop: 4 }} />);
    const view = container.firstElementChild as HTMLElement;
    expect(view.textContent).toBe(content);
    expect(view.children).toHaveLength(0);
    expect(view.style.whiteSpace).toBe('pre-wrap');
    expect(view.style.color).toBe('rgb(18, 52, 86)');
    expect(view.style.fontSize).toBe('18px');
    expect(view.style.lineHeight).toBe('26px');
    expect(view.style.marginTop).toBe('4px');
  });

  it('shows a value that is not text as its plain text form', () => {
    const { container } = render(<QuestionText content={0} />);
    expect(container.textContent).toBe('0');
  });

  it('shows rich text as safe HTML in a block inside the caller’s view', () => {
    const { container } = render(<QuestionText content={'<b>Mass</b> is $m$ <img src=x onerror=alert(1)>'} style={{ margin: 8 }} />);
    const outer = container.firstElementChild as HTMLElement;
    const block = outer.firstElementChild as HTMLElement;
    expect(outer.style.margin).toBe('8px');
    expect(block.querySelector('b')?.textContent).toBe('Mass');
    expect(block.querySelector('math')).not.toBeNull();
    expect(block.querySelector('img')).toBeNull();
    expect(block.textContent).toContain('<img src=x onerror=alert(1)>');
    expect(block.style.whiteSpace).toBe('pre-line');
    expect(block.style.lineHeight).toBe('23px');
    expect(block.style.color).toBe('rgb(0, 0, 0)');
  });

  it('typesets a text once while only its look changes', () => {
    const typeset = vi.spyOn(katex, 'renderToString');
    const { rerender } = render(<QuestionText content="Solve $x^2 = 4$" />);
    rerender(<QuestionText content="Solve $x^2 = 4$" textColor="#fff" fontSize={20} />);
    expect(typeset).toHaveBeenCalledTimes(1);
    rerender(<QuestionText content="Solve $y = 1$" />);
    expect(typeset).toHaveBeenCalledTimes(2);
  });
});
