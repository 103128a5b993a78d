#!/usr/bin/env node
// Holds the front end's layers: the foundation (shell/ and desktop/) imports no subsystem and not
// the app; only the page entry (and its test) and the app itself import the app (app/), the
// composition root. Every module reference counts: imports and re-exports (type-only too),
// dynamic import(), import types (`typeof import('...')`), module augmentations and the test
// runner's module mocks.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';

const FOUNDATION = new Set(['shell', 'desktop']);
const APP = 'app';
/** Files outside app/ that may import it: the page entry, and its test, which stands in for it. */
const APP_IMPORTERS = new Set(['main.tsx', 'main.test.tsx']);
const SOURCE = /\.(?:[cm]?[jt]s|[jt]sx)$/;
const SKIPPED = new Set(['node_modules', 'public']);
// The test runner's calls that name a module.
const MOCK_CALLS = new Set(['mock', 'doMock', 'unmock', 'doUnmock', 'importActual', 'importMock']);

function sourceFiles(dir) {
  const found = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (SKIPPED.has(entry.name)) continue;
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) found.push(...sourceFiles(full));
    else if (SOURCE.test(entry.name)) found.push(full);
  }
  return found;
}

const literal = (node) => (node && ts.isStringLiteralLike(node) ? node : undefined);

function isMockCall(call) {
  const callee = call.expression;
  return ts.isPropertyAccessExpression(callee) && ts.isIdentifier(callee.expression) && callee.expression.text === 'vi' && MOCK_CALLS.has(callee.name.text);
}

/** Every module name the file refers to, with the node that names it. */
export function moduleReferences(fileName, text) {
  const source = ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, true, fileName.endsWith('x') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const found = [];
  const visit = (node) => {
    let named;
    if (ts.isImportDeclaration(node) || ts.isExportDeclaration(node)) named = literal(node.moduleSpecifier);
    else if (ts.isImportEqualsDeclaration(node) && ts.isExternalModuleReference(node.moduleReference)) named = literal(node.moduleReference.expression);
    else if (ts.isImportTypeNode(node) && ts.isLiteralTypeNode(node.argument)) named = literal(node.argument.literal);
    else if (ts.isModuleDeclaration(node)) named = literal(node.name);
    else if (ts.isCallExpression(node) && (node.expression.kind === ts.SyntaxKind.ImportKeyword || isMockCall(node))) named = literal(node.arguments[0]);
    if (named) found.push({ specifier: named.text, line: source.getLineAndCharacterOfPosition(named.getStart(source)).line + 1 });
    ts.forEachChild(node, visit);
  };
  visit(source);
  return found;
}

/** The first folder under the front end a path lies in ('' for a file at its top, null outside it). */
function folderOf(frontend, file) {
  const relative = path.relative(frontend, file);
  if (relative === '' || relative.startsWith('..') || path.isAbsolute(relative)) return null;
  const parts = relative.split(path.sep);
  return parts.length === 1 ? '' : parts[0];
}

function refusal(frontend, file, target) {
  const from = folderOf(frontend, file);
  const to = folderOf(frontend, target);
  if (to === null) return null;
  if (FOUNDATION.has(from) && !FOUNDATION.has(to)) {
    return to === APP ? 'the foundation does not import the app' : to === '' ? 'the foundation does not import the page entry' : `the foundation does not import the subsystem ${to}/`;
  }
  if (to === APP && from !== APP && !(from === '' && APP_IMPORTERS.has(path.basename(file)))) {
    return 'only main.tsx imports the app';
  }
  return null;
}

/** The references that break the layers, in every source file under `frontend`. */
export function checkLayers(frontend) {
  const root = path.resolve(frontend);
  const problems = [];
  for (const file of sourceFiles(root)) {
    for (const { specifier, line } of moduleReferences(file, readFileSync(file, 'utf8'))) {
      if (!specifier.startsWith('./') && !specifier.startsWith('../')) continue;
      const reason = refusal(root, file, path.resolve(path.dirname(file), specifier));
      if (reason) problems.push({ file: path.relative(root, file), line, specifier, reason });
    }
  }
  return problems.sort((a, b) => a.file.localeCompare(b.file) || a.line - b.line);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const frontend = process.argv[2] ?? fileURLToPath(new URL('../frontend/', import.meta.url));
  const problems = checkLayers(frontend);
  for (const { file, line, specifier, reason } of problems) console.error(`frontend/${file}:${String(line)}: '${specifier}': ${reason}`);
  if (problems.length > 0) {
    console.error(`[check-layers] ${String(problems.length)} import(s) cross the front end's layers (see docs/architecture.md)`);
    process.exit(1);
  }
}
