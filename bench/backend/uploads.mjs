// Keeps photos and PDFs of notes in flight against the stand-in for a while, as students of a busy
// exam week would: photo senders post a photo of a page of notes again and again, and PDF senders
// upload a hostile PDF (one page whose text inflates to hundreds of megabytes) and an ordinary
// one in turn, following each job to its end. Each sender is another student.
// Usage: node uploads.mjs <base address> <tokens file> <seconds> <photo.png> [photo senders] [pdf senders]
// Prints one line: what was sent and how it was answered.
import { readFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const [base, tokensFile, seconds, photoFile, photoSenders = '8', pdfSenders = '2'] = process.argv.slice(2);
const tokens = readFileSync(tokensFile, 'utf8').split('\n').filter(Boolean);
const until = Date.now() + Number(seconds) * 1000;
const photo = readFileSync(photoFile).toString('base64');

// A PDF of one page whose content stream is `content`, compressed.
function pdf(content) {
  const stream = deflateSync(content, { level: 9 });
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>',
    null,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  const parts = [Buffer.from('%PDF-1.4\n')];
  const offsets = [];
  let length = parts[0].length;
  objects.forEach((body, at) => {
    offsets.push(length);
    const piece =
      body === null
        ? Buffer.concat([Buffer.from(`4 0 obj\n<< /Length ${String(stream.length)} /Filter /FlateDecode >>\nstream\n`), stream, Buffer.from('\nendstream\nendobj\n')])
        : Buffer.from(`${String(at + 1)} 0 obj\n${body}\nendobj\n`);
    parts.push(piece);
    length += piece.length;
  });
  const xref = `xref\n0 ${String(objects.length + 1)}\n0000000000 65535 f \n${offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n \n`).join('')}`;
  parts.push(Buffer.from(`${xref}trailer\n<< /Size ${String(objects.length + 1)} /Root 1 0 R >>\nstartxref\n${String(length)}\n%%EOF\n`));
  return Buffer.concat(parts);
}

const line = `BT /F1 10 Tf 40 700 Td (${'Photosynthesis makes glucose from carbon dioxide and water in light. '.repeat(8)}) Tj ET\n`;
const hostile = pdf(Buffer.from(line.repeat(Math.ceil((300 * 1024 * 1024) / line.length))));
const notes = [
  'Digestion breaks food into small molecules the body can absorb.',
  'Saliva holds amylase, which starts breaking starch into maltose in the mouth.',
  'The stomach makes hydrochloric acid and pepsin, which begins the digestion of proteins.',
  'Bile from the liver emulsifies fats, and lipase from the pancreas digests them in the small intestine.',
  'Villi in the small intestine give a large surface through which digested food is absorbed into the blood.',
];
const ordinary = pdf(Buffer.from(notes.map((text, at) => `BT /F1 12 Tf 40 ${String(720 - at * 30)} Td (${text}) Tj ET\n`).join('')));

const counts = new Map();
const count = (what) => counts.set(what, (counts.get(what) ?? 0) + 1);
let next = 0;
const tokenFor = () => tokens[(next += 1) % tokens.length];
const headers = (token) => ({ Authorization: `Bearer ${token}`, 'x-mv-sessions': '1' });
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function photoSender(token) {
  while (Date.now() < until) {
    const reply = await fetch(`${base}/api/ai-quiz`, {
      method: 'POST',
      headers: { ...headers(token), 'Content-Type': 'application/json' },
      body: JSON.stringify({ count: 5, image: { mimeType: 'image/png', base64: photo } }),
    }).catch(() => null);
    const body = reply ? await reply.json().catch(() => ({})) : {};
    count(`photo ${reply ? String(reply.status) : 'no reply'}${body.code ? ` ${String(body.code)}` : ''}`);
    // A refused photo is tried again after a moment, as a student would.
    if (!reply || reply.status >= 500) await pause(250);
  }
}

async function pdfSender(token) {
  for (let turn = 0; Date.now() < until; turn += 1) {
    const [name, bytes] = turn % 2 === 0 ? ['hostile', hostile] : ['ordinary', ordinary];
    const form = new FormData();
    form.append('pdf', new Blob([bytes], { type: 'application/pdf' }), `${name}.pdf`);
    form.append('count', '5');
    const reply = await fetch(`${base}/api/ai-quiz/pdf`, { method: 'POST', headers: headers(token), body: form }).catch(() => null);
    const started = reply ? await reply.json().catch(() => ({})) : {};
    if (!started.job) {
      count(`${name} pdf ${reply ? String(reply.status) : 'no reply'}`);
      await pause(250);
      continue;
    }
    let job = started.job;
    while (job.status !== 'done' && job.status !== 'failed') {
      await pause(500);
      const poll = await fetch(`${base}/api/ai-quiz/jobs/${String(job.id)}`, { headers: headers(token) }).catch(() => null);
      job = poll ? ((await poll.json().catch(() => ({}))).job ?? job) : job;
    }
    count(`${name} pdf ${String(job.status)}`);
  }
}

await Promise.all([
  ...Array.from({ length: Number(photoSenders) }, () => photoSender(tokenFor())),
  ...Array.from({ length: Number(pdfSenders) }, () => pdfSender(tokenFor())),
]);
console.log(`uploads: ${[...counts].sort().map(([what, n]) => `${what}: ${String(n)}`).join(', ')}`);
