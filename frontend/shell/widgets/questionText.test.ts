import fc from 'fast-check';
import katex from 'katex';
import { describe, expect, it, vi } from 'vitest';
import { isRichText, toSafeHtml } from './questionText';

const MATHML = 'http://www.w3.org/1998/Math/MathML';

// Parsed as the page parses it (QuestionText sets a div's innerHTML), in one inert document: a
// fresh document per parse costs more than the parse itself.
const inert = document.implementation.createHTMLDocument('');
function parse(html: string): HTMLElement {
  const box = inert.createElement('div');
  box.innerHTML = html;
  return box;
}

/**
 * The HTML with each typeset span replaced by ⟦i:tex⟧ (inline), ⟦d:tex⟧ (display) or ⟦error:source⟧,
 * so a case reads as the text around the maths plus what KaTeX was given.
 */
function outline(html: string): string {
  const body = parse(html);
  for (const span of [...body.querySelectorAll('.katex, .katex-error')]) {
    let label: string;
    if (span.classList.contains('katex-error')) {
      label = `error:${span.textContent}`;
    } else {
      const math = span.querySelector('math');
      const tex = span.querySelector('annotation')?.textContent ?? '?';
      label = `${math?.getAttribute('display') === 'block' ? 'd' : 'i'}:${tex}`;
    }
    const outer = span.parentElement?.classList.contains('katex-display') ? span.parentElement : span;
    outer.replaceWith(`⟦${label}⟧`);
  }
  return body.innerHTML;
}

describe('isRichText', () => {
  it.each([
    ['The price rose from $5 and $10', false],
    ['a < b', false],
    ['Solve $x^2 = 4$', true],
    ['$x$', true],
    ['costs $5', false],
    ['line one $a\nb$ line two', false],
    ['\\(a\\)', true],
    ['\\[x\\]', true],
    ['x $$ y', true],
    ['half is \\frac12', true],
    ['\\text{speed}', true],
    ['Note <B>this</B>', true],
    ['one<br/>two', true],
    ['H<sub>2</sub>O', true],
    ['<script>alert(1)</script>', false],
  ])('%j → %s', (content, rich) => {
    expect(isRichText(content)).toBe(rich);
  });

  it('is never rich for a value that is not text', () => {
    expect(isRichText(12)).toBe(false);
    expect(isRichText(null)).toBe(false);
    expect(isRichText({ toString: () => '$x$' })).toBe(false);
  });
});

describe('toSafeHtml', () => {
  it.each([
    ['inline dollars', 'Solve $x^2 = 4$', 'Solve ⟦i:x^2 = 4⟧'],
    ['display dollars', '$$\\frac{1}{2}$$', '⟦d:\\frac{1}{2}⟧'],
    ['display brackets', '\\[\\frac{1}{2}\\]', '⟦d:\\frac{1}{2}⟧'],
    ['inline parentheses', 'so \\(a\\) holds', 'so ⟦i:a⟧ holds'],
    ['display dollars span lines', '$$a\n+b$$', '⟦d:a\n+b⟧'],
    ['inline dollars stop at a line break', 'a $x\ny$ b', 'a $x\ny$ b'],
    ['display wins over inline at one position', '$$x$$ and $y$', '⟦d:x⟧ and ⟦i:y⟧'],
    ['tag-only richness turns a later price pair into maths', '<b>Note</b> $5 and $10', '<b>Note</b> ⟦i:5 and ⟧10'],
    ['a lone angle bracket stays text', '<b>a</b> < c', '<b>a</b> &lt; c'],
    ['a bare tag keeps its letter case, self-closing slash dropped', 'one<BR/>two<br />three', 'one<br>two<br>three'],
    ['an entity shows as its characters', '<b>a</b>&nbsp;b', '<b>a</b>&amp;nbsp;b'],
    [
      'a span with a style stays text, its bare closing tag is restored',
      '<span style="color:red">x</span>',
      '&lt;span style="color:red"&gt;x',
    ],
    ['a script tag is text', '<b>x</b><script>alert(1)</script>', '<b>x</b>&lt;script&gt;alert(1)&lt;/script&gt;'],
    ['an escaped dollar stays inside its span', '$a \\$ b$', '⟦i:a \\$ b⟧'],
    ['an escaped dollar never closes a span', '<b>x</b> $a \\$', '<b>x</b> $a \\$'],
    ['a lone dollar stays text', '<b>x</b> costs $5', '<b>x</b> costs $5'],
    ['bad TeX shows its source in KaTeX’s error form', '$\\frac{1}$', '⟦error:\\frac{1}⟧'],
    ['nothing', '', ''],
  ])('%s', (_name, content, expected) => {
    expect(outline(toSafeHtml(content))).toBe(expected);
  });

  it('keeps the closing tag the span with a style left unmatched', () => {
    // The parser drops a stray closing tag, so check the raw text for this one.
    expect(toSafeHtml('<span style="color:red">x</span>')).toBe('&lt;span style="color:red"&gt;x</span>');
  });

  it('takes a missing value as empty and any other value as its text', () => {
    expect(toSafeHtml(undefined)).toBe('');
    expect(toSafeHtml(null)).toBe('');
    expect(toSafeHtml(42)).toBe('42');
  });

  it('typesets with MathML output only, without trust and with its size and expansion caps', () => {
    const render = vi.spyOn(katex, 'renderToString');
    toSafeHtml('$$a$$ then $b$');
    const options = { output: 'mathml', throwOnError: false, strict: 'ignore', trust: false, maxSize: 10, maxExpand: 200 };
    expect(render.mock.calls).toEqual([
      ['a', { displayMode: true, ...options }],
      ['b', { displayMode: false, ...options }],
    ]);
  });

  it('shows the escaped source with its delimiters when KaTeX fails outright', () => {
    vi.spyOn(katex, 'renderToString').mockImplementation(() => {
      throw new RangeError('out of stack');
    });
    expect(toSafeHtml('\\[x<y\\] and \\(z\\)')).toBe('$$x&lt;y$$ and $z$');
  });
});

describe('toSafeHtml caps each formula', () => {
  // Built-in macros only: \neq expands 4 times, so 60 of them pass KaTeX's cap of 200.
  const expanding = '\\neq'.repeat(60);
  const longest = 'x+'.repeat(500);

  it.each([
    ['a normal formula is typeset', '\\frac{a}{b} + \\sqrt{2}', '⟦i:\\frac{a}{b} + \\sqrt{2}⟧'],
    ['1,000 characters of TeX are typeset', longest, `⟦i:${longest}⟧`],
    ['1,001 characters show as source', `${longest}y`, `$${longest}y$`],
    ['a formula over the expansion cap is refused, its source shown', expanding, `⟦error:${expanding}⟧`],
    ['source shown over a cap is plain text, its tags escaped', `<b>${longest}</b>`, `$&lt;b&gt;${longest}&lt;/b&gt;$`],
  ])('%s', (_name, tex, expected) => {
    expect(outline(toSafeHtml(`$${tex}$`))).toBe(expected);
  });

  it('shows a formula whose markup is over 200 KB as its source', () => {
    vi.spyOn(katex, 'renderToString').mockReturnValue(`<span class="katex">${'x'.repeat(200_001)}</span>`);
    expect(toSafeHtml('$a+b$')).toBe('$a+b$');
  });

  it('keeps every size at most 10 em: a rule 100,000 cm tall stays small', () => {
    const body = parse(toSafeHtml('$$\\rule{1cm}{100000cm} \\kern{5000em} \\begin{matrix}a\\\\[9000cm]b\\end{matrix}$$'));
    expect(body.querySelector('math')).not.toBeNull();
    const sizes = [...body.querySelectorAll('*')].flatMap((element) =>
      ['height', 'depth', 'width', 'rowspacing'].map((name) => element.getAttribute(name)).filter((value) => value !== null),
    );
    const ems = sizes.flatMap((value) => value.split(/\s+/)).filter((value) => value.endsWith('em')).map((value) => Number.parseFloat(value));
    expect(ems.length).toBeGreaterThanOrEqual(3);
    expect(Math.max(...ems)).toBeLessThanOrEqual(10);
  });

  it('never gives KaTeX a formula over the length cap', () => {
    const render = vi.spyOn(katex, 'renderToString');
    toSafeHtml(`$$${'\\alpha'.repeat(200)}$$`);
    expect(render).not.toHaveBeenCalled();
  });
});

describe('toSafeHtml never typesets a formula that defines a macro', () => {
  // Each doubling costs KaTeX two expansions, well within its cap: 16 of them, used four times,
  // are 225 characters that made 2.6 MB of MathML.
  const doublings = `\\def\\a{x}${'\\edef\\a{\\a\\a}'.repeat(16)}\\a\\a\\a\\a`;

  it.each([
    ['\\def', '\\def\\x{y}\\x'],
    ['\\gdef', '\\gdef\\x{y}\\x'],
    ['\\edef', '\\edef\\x{y}\\x'],
    ['\\xdef', '\\xdef\\x{y}\\x'],
    ['\\global', '\\global\\def\\x{y}\\x'],
    ['\\long', '\\long\\def\\x#1{#1#1}\\x{y}'],
    ['\\let', '\\let\\x=\\alpha \\x'],
    ['\\futurelet', '\\futurelet\\x\\y z'],
    ['\\newcommand', '\\newcommand{\\x}{y}\\x'],
    ['\\renewcommand', '\\renewcommand{\\alpha}{y}\\alpha'],
    ['\\providecommand', '\\providecommand{\\x}{y}\\x'],
    ['a definition after other TeX', 'a+\\frac{1}{2}\\def\\b{c}'],
    ['a definition straight after a letter', 'x^2\\let\\z=y'],
    ['the \\edef doublings', doublings],
  ])('%s shows as its source', (_name, tex) => {
    const render = vi.spyOn(katex, 'renderToString');
    expect(toSafeHtml(`$${tex}$`)).toBe(`$${tex}$`);
    expect(toSafeHtml(`\\[${tex}\\]`)).toBe(`$$${tex}$$`);
    expect(render).not.toHaveBeenCalled();
  });

  it.each([
    ['a command that only starts like one', '\\longrightarrow \\leftarrow \\left( x \\right) \\deg \\det', '\\longrightarrow'],
    ['a line break before the letters', '\\begin{matrix} a \\\\def \\end{matrix}', 'def'],
  ])('%s is typeset', (_name, tex, shown) => {
    const body = parse(toSafeHtml(`$$${tex}$$`));
    expect(body.querySelector('math')).not.toBeNull();
    expect(body.querySelector('annotation')?.textContent).toContain(shown);
    expect(body.querySelector('.katex-error')).toBeNull();
  });
});

// What the page may ever receive: the bare allowed tags, KaTeX's wrapper spans and its MathML.
const ALLOWED_BARE = new Set(['b', 'i', 'u', 'em', 'strong', 'sub', 'sup', 'br', 'p', 'span', 'small']);
const KATEX_SPAN_CLASSES = new Set(['katex', 'katex-display', 'katex-error']);
// No style attribute: the page's content policy would refuse it.
const KATEX_SPAN_ATTRIBUTES = new Set(['class', 'title']);
const MATHML_ELEMENTS = new Set(
  (
    'math semantics annotation mrow mi mn mo ms mtext mspace msub msup msubsup mfrac msqrt mroot ' +
    'mover munder munderover mtable mtr mtd mstyle mpadded mphantom menclose'
  ).split(' '),
);
const MATHML_ATTRIBUTES = new Set(
  (
    'xmlns display encoding mathvariant stretchy fence separator lspace rspace minsize maxsize accent ' +
    'accentunder largeop linethickness columnalign columnlines columnspacing rowlines rowspacing width ' +
    'height depth voffset mathcolor mathbackground mathsize scriptlevel displaystyle notation linebreak style'
  ).split(' '),
);

/** The first element or attribute outside what is allowed, or null. */
function firstForeign(root: Element): string | null {
  for (const element of root.querySelectorAll('*')) {
    const name = element.localName;
    const attributes = [...element.attributes].map((attribute) => attribute.name);
    if (element.namespaceURI === MATHML) {
      if (!MATHML_ELEMENTS.has(name)) return `<${name}>`;
      const extra = attributes.find((attribute) => !MATHML_ATTRIBUTES.has(attribute));
      if (extra) return `<${name} ${extra}>`;
    } else if (name === 'span' && attributes.length > 0) {
      if (!KATEX_SPAN_CLASSES.has(element.getAttribute('class') ?? '')) return `<span class=${String(element.getAttribute('class'))}>`;
      const extra = attributes.find((attribute) => !KATEX_SPAN_ATTRIBUTES.has(attribute));
      if (extra) return `<span ${extra}>`;
    } else if (!ALLOWED_BARE.has(name) || attributes.length > 0) {
      return `<${name}${attributes.map((attribute) => ` ${attribute}`).join('')}>`;
    }
  }
  return null;
}

describe('toSafeHtml never lets markup through', () => {
  const markup = fc.constantFrom(
    '$', '$$', '\\(', '\\)', '\\[', '\\]', '\\$', '\\', '\n', ' ', '&', '<', '>', '"', "'", '/', '=',
    '<b>', '</b>', '<BR/>', '<p >', '</span>', '<span class="katex">', '<span style="x">', '<small/>',
    '<script>', '</script>', '<img src=x onerror=alert(1)>', '<svg onload=alert(1)>', '<math>', '</math>',
    '<a href="javascript:alert(1)">', '<iframe srcdoc="x">', '<style>', '<!--', '-->', '<![CDATA[', '&lt;b&gt;',
  );
  const tex = fc.constantFrom(
    '\\frac{1}{2}', '\\sqrt{x}', '\\text{<b>}', '\\href{javascript:alert(1)}{x}', '\\url{https://x.test}',
    '\\includegraphics{x.png}', '\\htmlClass{x}{y}', '\\htmlStyle{color:red}{y}', '\\htmlData{a=b}{y}',
    '\\htmlId{x}{y}', '\\color{red}', '\\textcolor{#f00}{x}', '\\colorbox{red}{x}', '\\begin{matrix}a&b\\end{matrix}',
    '\\def\\x{<b>}', '\\x', '\\operatorname{<i>}', '\\mathrm{"onload=}', 'x^2', '_{n}', '{', '}', '\\', '\\$', ' ',
  );
  const loose = fc.oneof(markup, tex, fc.string({ maxLength: 6 }));
  // A maths span with a hostile body, so KaTeX itself is fed markup and trust-only commands.
  const span = fc
    .tuple(fc.constantFrom(['$', '$'], ['$$', '$$'], ['\\(', '\\)'], ['\\[', '\\]']), fc.array(fc.oneof(tex, markup, fc.string({ maxLength: 4 })), { minLength: 1, maxLength: 6 }))
    .map(([[open, close], body]) => `${open}${body.join('').replace(/[$\n]/g, 'x') || 'y'}${close}`);
  const text = fc.array(fc.oneof(loose, span), { maxLength: 16 }).map((parts) => parts.join(''));

  it('yields only the allowed tags and KaTeX’s MathML', () => {
    let typeset = 0;
    fc.assert(
      fc.property(text, (content) => {
        const body = parse(toSafeHtml(content));
        expect(firstForeign(body)).toBeNull();
        if (body.querySelector('math')) typeset += 1;
      }),
      { numRuns: 600 },
    );
    // The inputs must reach KaTeX often enough for the check to mean something.
    expect(typeset).toBeGreaterThan(100);
  });

  it('catches markup when it is there', () => {
    // The checker itself must see a foreign element or attribute.
    expect(firstForeign(parse('<b>x</b><img src=x>'))).toBe('<img src>');
    expect(firstForeign(parse('<b onclick="x">y</b>'))).toBe('<b onclick>');
    expect(firstForeign(parse('<math><mi href="x">a</mi></math>'))).toBe('<mi href>');
  });
});
