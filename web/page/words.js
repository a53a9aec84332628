// What the page says: the status line, a problem (the reader's report and
// its line in words, or why a magazine was refused), how the reader ended,
// and the state the page is in (body data-state and data-status, which the
// tests watch).
function pageWords({ status, problem, report, words, ended, ending }) {
  const say = (text) => { status.textContent = text; };
  return {
    say,
    state(name) { document.body.dataset.state = name; },
    problem(reportText, wordsText) {
      report.textContent = reportText;
      words.textContent = wordsText;
      problem.hidden = false;
    },
    clear() {
      problem.hidden = true;
      ended.hidden = true;
    },
    ended(endingText, code) {
      ending.textContent = endingText;
      ended.hidden = false;
      say(code === 0 ? 'Ended.' : `Ended with status ${code}.`);
      document.body.dataset.state = 'ended';
      document.body.dataset.status = String(code);
    },
  };
}

// How the reader ended, in words, from what it wrote: output holds its
// lines in the order written, each { text, error } (error: on standard
// error). A run-time error's report on standard output is followed on
// standard error by the reader's own line in words, which the page shows
// as a terminal would, with what the page knows of a magazine it could not
// fetch; a break shows as ^C.
function endingWords(output, magazine) {
  const kReport = /Runtime error \d+ at [0-9A-F]{4}:[0-9A-F]{4}\./;
  const at = output.findIndex((line) => !line.error && kReport.test(line.text));
  if (at >= 0) {
    const own = output.slice(at + 1).find((line) => line.error);
    const fetched = magazine && magazine.problem ? `The magazine ${magazine.name}: ${magazine.problem}.` : '';
    return {
      report: kReport.exec(output[at].text)[0],
      words: [own ? own.text : '', fetched].filter(Boolean).join(' '),
      ending: 'The reader has ended with a run-time error.',
    };
  }
  if (output.some((line) => !line.error && line.text.includes('^C'))) {
    return { ending: 'The reader was stopped with Ctrl-Break, and has ended.' };
  }
  return { ending: 'The reader has ended.' };
}
