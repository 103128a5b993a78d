// Shared by the Node benchmarks that seed one student through the stand-in's own routes.

/** One call of the backend as the signed-in student; a refusal ends the run with its reply. */
export async function call(base, token, method, route, body) {
  const response = await fetch(`${base}${route}`, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status} ${await response.text()}`);
  return response.json();
}

const optionText = (option) => (typeof option === 'string' ? option : (option.text ?? option.option ?? ''));

/**
 * Sits `count` ten-question quizzes over the first four subjects, one in five a mock exam,
 * answering by a fixed rule so that the scores vary.
 */
export async function sitQuizzes(base, token, count) {
  const body = await call(base, token, 'GET', '/subjects');
  const list = Array.isArray(body) ? body : (body.data ?? body.subjects ?? []);
  const ids = list.slice(0, 4).map((subject) => subject.id ?? subject._id);
  if (ids.length === 0) throw new Error('the stand-in lists no subjects');
  for (let n = 0; n < count; n += 1) {
    const subjectId = ids[n % ids.length];
    const quiz = await call(base, token, 'POST', '/quiz/start', { mode: n % 5 === 0 ? 'exam' : 'practice', durationInMinutes: n % 5 === 0 ? 10 : 0, subjects: [{ subjectId, numberOfQuestions: 10 }] });
    const session = quiz.quiz ?? quiz;
    const answers = {};
    for (const group of session.groupedQuestions ?? []) {
      for (const question of group.questions ?? []) {
        const options = question.options ?? [];
        answers[question.id] = optionText(options[(n + Number(question.id)) % options.length]);
      }
    }
    await call(base, token, 'POST', `/quiz/${encodeURIComponent(session.id ?? session._id)}/submit`, { answers, timeSpentPerSubject: { [subjectId]: 300 } });
  }
}
