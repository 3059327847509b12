// The package, imported as its README says; each element's ready and error events noted.
import 'kestrune';

window.effectEvents = [];
for (const element of document.querySelectorAll('kestrune-effect')) {
  element.addEventListener('ready', () => window.effectEvents.push(`${element.id} ready`));
  element.addEventListener('error', (event) =>
    window.effectEvents.push(`${element.id} error: ${event.detail.message}`));
}
