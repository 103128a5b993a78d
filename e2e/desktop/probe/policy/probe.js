// Loaded by a frame that the desktop tests give one of the application's content policies: it
// notes what runs and what the policy refuses, and posts the findings to the probe page.
const probe = document.currentScript.dataset.probe;
const found = { probe, refused: [] };
document.addEventListener('securitypolicyviolation', (event) => {
  found.refused.push(`${event.effectiveDirective} ${event.blockedURI || 'inline'}`);
});
try {
  found.eval = String(eval('6 * 7'));
} catch (error) {
  found.eval = error.name;
}
const attempt = (url) =>
  fetch(url).then(
    () => undefined,
    () => undefined,
  );
// The backend's origin, then one the policy names nowhere; its refusal is the last report to come.
const { backend, elsewhere } = document.currentScript.dataset;
Promise.all([attempt(`${backend}/api/policy-probe`), attempt(`${elsewhere}/policy-probe`)]).then(() => {
  const report = () => {
    if (found.refused.some((entry) => entry.startsWith('connect-src'))) parent.postMessage(found, '*');
    else setTimeout(report, 50);
  };
  report();
});
