// A test agent inside the desktop window: it asks the test harness on 127.0.0.1 for pieces of
// script, runs each inside this page and posts back what happened.
const harness = 'http://127.0.0.1:47831';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function runTask(task) {
  try {
    const body = new Function(`return (async () => {\n${task.code}\n})();`);
    return { id: task.id, ok: true, value: await body() };
  } catch (error) {
    return { id: task.id, ok: false, error: typeof error === 'string' ? error : String(error?.message ?? error) };
  }
}

async function main() {
  for (;;) {
    let task;
    try {
      const response = await fetch(`${harness}/task`, { cache: 'no-store' });
      task = await response.json();
    } catch {
      await sleep(100);
      continue;
    }
    if (task === null) continue;
    const result = await runTask(task);
    await fetch(`${harness}/result`, { method: 'POST', body: JSON.stringify(result) }).catch(() => {});
    // A task that leaves the page (a reload, another address) leaves it here, once its answer is
    // delivered: a navigation begun sooner can cancel that answer's request.
    const then = window.__probeThen;
    window.__probeThen = undefined;
    if (typeof then === 'function') then();
  }
}

main();
