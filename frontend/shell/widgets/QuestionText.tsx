import { type CSSProperties, useMemo } from 'react';
import { type QuestionContent, isRichText, toSafeHtml } from './questionText';

export interface QuestionTextProps {
  /** Only a text can hold maths or tags; any other value is shown as its plain text form. */
  content?: QuestionContent;
  style?: CSSProperties;
  textColor?: string;
  fontSize?: number;
}

const FONT_LIST = "DMSans-Regular, system-ui, -apple-system, 'Segoe UI', Roboto, sans-serif";

/** Question, option and explanation text, with TeX typeset as MathML. */
export function QuestionText({ content, style, textColor = '#000', fontSize = 16 }: QuestionTextProps) {
  const rich = isRichText(content);
  // Typesetting is the expensive part: do it once per text, never for plain text.
  const html = useMemo(() => (rich ? toSafeHtml(content) : null), [rich, content]);

  if (content === undefined || content === null || content === '') return null;
  const lineHeight = `${String(Math.round(fontSize * 1.45))}px`;

  if (html === null) {
    const plain: CSSProperties = { color: textColor, fontSize, lineHeight, whiteSpace: 'pre-wrap', ...style };
    return <div style={plain}>{String(content)}</div>;
  }

  const block: CSSProperties = {
    color: textColor,
    fontSize,
    lineHeight,
    fontFamily: FONT_LIST,
    whiteSpace: 'pre-line',
    overflowWrap: 'anywhere',
    overflowX: 'auto',
    overflowY: 'hidden',
    paddingTop: 2,
    paddingBottom: 3,
  };
  return (
    <div style={style}>
      {/* toSafeHtml escapes everything but bare allowed tags and KaTeX's MathML. */}
      <div style={block} dangerouslySetInnerHTML={{ __html: html }} />
    </div>
  );
}
