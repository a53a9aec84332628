// What the page says: the status line, the magazine the footer names, a
// problem (the reader's report and a sentence about the magazine, or why a
// magazine was refused), how the reader ended, and the state the page is
// in (body data-state and data-status, which the tests watch).
function pageWords({ status, problem, report, words, ended, ending, magazineName }) {
  const say = (text) => { status.textContent = text; };
  return {
    say,
    named(name) { magazineName.textContent = name; },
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

// The page writes the magazine it reads into the program's memory file
// system as kelmar.dat in its working directory, /; the reader names it so.
const kPageMagazine = 'kelmar.dat in /';

// One sentence about the magazine as the visitor named it: why the page
// could not fetch it, or the reader's own line in words, with the page's
// file and folder given the visitor's name and left out.
function magazineSentence(own, magazine) {
  const name = magazine && magazine.name ? magazine.name : 'kelmar.dat';
  if (magazine && magazine.problem) return `The magazine ${name} could not be fetched: ${magazine.problem}.`;
  if (!own) return '';
  const text = own.replace(/^kelmar: /, '').replace(kPageMagazine, `the magazine ${name}`)
    .replace(/ in \/(?=:|$)/, '').replace(/\.$/, '');
  return `The reader ${text}.`;
}

// How the reader ended, in words, from what it wrote: output holds its
// lines in the order written, each { text, error } (error: on standard
// error). A run-time error's report on standard output is followed on
// standard error by the reader's own line in words, which the page shows
// as one sentence about the magazine (magazineSentence); a break shows as
// ^C. The reader refuses the address's own settings (?show=, ?tune=) as
// it refuses its options, with its usage status (code).
const kUsageStatus = 64;
function endingWords(output, magazine, code) {
  const kReport = /Runtime error \d+ at [0-9A-F]{4}:[0-9A-F]{4}\./;
  const at = output.findIndex((line) => !line.error && kReport.test(line.text));
  if (at >= 0) {
    const own = output.slice(at + 1).find((line) => line.error);
    return {
      report: kReport.exec(output[at].text)[0],
      words: magazineSentence(own ? own.text : '', magazine),
      ending: 'The reader has ended with a run-time error.',
    };
  }
  const refusal = output.find((line) => line.error);
  if (code === kUsageStatus && refusal) {
    return { words: `The settings in this page's address are refused: ${refusal.text.replace(/^kelmar: /, '')}.`,
             ending: 'The reader has not started.' };
  }
  if (output.some((line) => !line.error && line.text.includes('^C'))) {
    return { ending: 'The reader was stopped with Ctrl-Break, and has ended.' };
  }
  return { ending: 'The reader has ended.' };
}
