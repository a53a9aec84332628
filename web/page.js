// The page around the reader: the magazine it reads, the canvas it draws
// into, the keys it gets, and what the page says when the reader ends.
// It follows the program's own script (createKelmar) in kelmar.js; the
// build puts the parts in page/ before it, in one closure with it
// (web/CMakeLists.txt), and this is where they are put together.
const $ = (id) => document.getElementById(id);
const params = new URLSearchParams(location.search);
const canvas = $('screen');
const stage = $('stage');

const layout = pictureLayout({ stage, canvas, crt: params.has('crt'), anyScale: params.has('fit'), crtButton: $('crt'),
                               fullButton: $('full') });
const sound = pageSound({ muted: params.has('mute'), said: $('sound'), muteButton: $('mute'), canvas });
const words = pageWords({ status: $('status'), problem: $('problem'), report: $('report'), words: $('words'),
                          ended: $('ended'), ending: $('ending'), magazineName: $('magazine-name') });
// The address's settings of the reader itself, as its own options.
const options = [];
if (params.has('show')) options.push(`--show=${params.get('show')}`);
if (params.has('tune')) options.push(`--tune=${params.get('tune')}`);
const poster = $('poster');
const text = screenText({ layer: $('text'), canvas });
const reader = readerRuns({ canvas, stage, sound, words, options, shown: text.show,
                           viewed: (view) => touches.viewed(view),
                           starting: () => { touches.reset(); text.clear(); poster.hidden = true; } });
passKeys({ current: reader.current, toggleFullScreen: layout.toggleFullScreen });
const touches = passTouches({ picture: $('picture'), canvas, keyBar: $('keys'), current: reader.current });
$('again').addEventListener('click', () => reader.start());
const magazines = openMagazines({ mag: params.get('mag'), pick: $('pick'), stage, start: reader.start,
                                  started: () => reader.current() !== null, words });
// With ?poster nothing of the reader is fetched until the visitor asks:
// the cover's picture (of the page's own magazine) stands in for it.
if (params.has('poster')) {
  showPoster({ poster, cover: $('poster-cover'), ownMagazine: !params.has('mag'), words, go: magazines.openStarting });
} else {
  magazines.openStarting();
}
