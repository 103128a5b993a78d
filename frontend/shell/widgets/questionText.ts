// Question, option, explanation and AI text reaches the page only through here. Everything that is
// not one of a few bare formatting tags or KaTeX's MathML is escaped, so the text can never add
// markup of its own.
import katex from 'katex';

/** What question text may arrive as; only a text can be rich. */
export type QuestionContent = string | number | boolean | null | undefined;

const TEX_SIGNS = ['\\(', '\\[', '$$', '\\frac', '\\sqrt', '\\text{', '\\begin{'];
const TAG_SIGNS = ['<u>', '<br', '<p', '<b', '<i', '<span', '<sub', '<sup', '<strong', '<em'];
// A dollar, a non-blank, a run without dollars or line breaks, a non-blank, a dollar: "$x + 1$"
// counts, "$5 and $10" does not (its closing sign follows a blank); or "$x$".
const DOLLAR_PAIR = /\$\S[^$\n]*\S\$|\$\S\$/;

/** Whether the content needs the rich renderer; only a text can be rich. */
export function isRichText(content: unknown): content is string {
  if (typeof content !== 'string') return false;
  if (DOLLAR_PAIR.test(content) || TEX_SIGNS.some((sign) => content.includes(sign))) return true;
  const lower = content.toLowerCase();
  return TAG_SIGNS.some((sign) => lower.includes(sign));
}

// Tried in this order at each position, the leftmost match winning: $$…$$, \[…\], \(…\), $…$.
// An inline span's body may hold escaped dollars; a backslash directly before a dollar always
// escapes it, so "\$" never closes a span.
const MATH_SPAN = /\$\$([\s\S]+?)\$\$|\\\[([\s\S]+?)\\\]|\\\(([\s\S]+?)\\\)|\$((?:\\\$|\\(?!\$)|[^$\n\\])+?)\$/g;

const ALLOWED_TAG = /&lt;(\/?)(b|i|u|em|strong|sub|sup|br|p|span|small)\s*\/?&gt;/gi;

const escapeSigns = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/** Escapes a stretch of ordinary text, then brings back the bare allowed tags (no attributes). */
export function escapeText(text: string): string {
  return escapeSigns(text).replace(ALLOWED_TAG, (_match, slash: string, name: string) => `<${slash}${name}>`);
}

// Caps per formula. TeX is small, but a few characters can ask for a huge drawing (one \rule a
// million pixels tall) or, through macros, megabytes of markup; over a cap the formula shows as
// its source. maxSize caps every size given in the TeX, in em (10 em is a wide answer blank);
// maxExpand caps macro expansions, of which real formulas use a handful (\neq takes 4, \iff 8).
// It counts expansions, not what they yield: each \edef doubling a macro costs two, so a couple
// of hundred characters reach a million tokens within it. Question text never needs a macro of
// its own, so a formula that defines one is never typeset.
export const MAX_FORMULA_SOURCE = 1000;

// Every command with which KaTeX's TeX defines a macro (\global and \long prefix the \def family).
const MACRO_DEFINING = new Set(['def', 'gdef', 'edef', 'xdef', 'global', 'long', 'let', 'futurelet', 'newcommand', 'renewcommand', 'providecommand']);
// A control sequence as KaTeX's lexer reads one: a backslash and a run of letters (and @), or a
// backslash and any one other character, so "\\def" is a line break followed by letters.
const CONTROL_SEQUENCE = /\\([a-zA-Z@]+|[^a-zA-Z@])/g;

/** Whether the TeX defines a macro of its own. */
export function definesMacro(tex: string): boolean {
  for (const [, name] of tex.matchAll(CONTROL_SEQUENCE)) {
    if (name !== undefined && MACRO_DEFINING.has(name)) return true;
  }
  return false;
}

export const MAX_FORMULA_MARKUP = 200_000;
const KATEX_OPTIONS = {
  output: 'mathml',
  throwOnError: false,
  strict: 'ignore',
  trust: false,
  maxSize: 10,
  maxExpand: 200,
} as const;

/** The formula as plain text with its fence, tags and all escaped. */
function sourceText(body: string, displayMode: boolean): string {
  const fence = displayMode ? '$$' : '$';
  return escapeSigns(`${fence}${body}${fence}`);
}

// KaTeX colours a TeX error with a style attribute, which the page's content policy refuses: the
// page's stylesheet gives .katex-error its colour instead.
const ERROR_STYLE = /^(<span class="katex-error" title="[^"]*") style="[^"]*"/;

function typeset(body: string, displayMode: boolean): string {
  if (body.length > MAX_FORMULA_SOURCE || definesMacro(body)) return sourceText(body, displayMode);
  try {
    const html = katex.renderToString(body, { displayMode, ...KATEX_OPTIONS }).replace(ERROR_STYLE, '$1');
    return html.length > MAX_FORMULA_MARKUP ? sourceText(body, displayMode) : html;
  } catch {
    // TeX errors, an expansion over the cap among them, are drawn by KaTeX itself; this is
    // anything else going wrong inside it.
    return sourceText(body, displayMode);
  }
}

/** The content as safe HTML: escaped text, bare allowed tags and typeset maths. */
export function toSafeHtml(content: QuestionContent): string {
  const text = content === null || content === undefined ? '' : String(content);
  let html = '';
  let from = 0;
  for (const match of text.matchAll(MATH_SPAN)) {
    const [, displayDollars, displayBrackets, inlineParens, inlineDollars] = match;
    html += escapeText(text.slice(from, match.index));
    if (displayDollars !== undefined || displayBrackets !== undefined) {
      html += typeset(displayDollars ?? displayBrackets ?? '', true);
    } else {
      html += typeset(inlineParens ?? inlineDollars ?? '', false);
    }
    from = match.index + match[0].length;
  }
  return html + escapeText(text.slice(from));
}
