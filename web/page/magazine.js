// The magazine the reader reads: the one beside the page, the one ?mag=
// names, or a file the visitor opens or drops on the page.
function openMagazines({ mag, pick, stage, start, started, words }) {
  // Where a magazine named by ?mag= may come from: http or https only, and
  // only the page's own origin or one the site allows in index.html
  // (<meta name="kelmar-magazine-origins">), so a link to the page cannot
  // make it show words from anywhere else as the site's own. A refusal
  // names the scheme or the origin, never the whole address, which is the
  // link's own text.
  const kWebSchemes = ['http:', 'https:'];
  function allowedOrigins() {
    const origins = new Set([location.origin]);
    const setting = document.querySelector('meta[name="kelmar-magazine-origins"]');
    for (const word of (setting ? setting.content : '').split(/\s+/).filter(Boolean)) {
      let url = null;
      try { url = new URL(word); } catch { /* reported below */ }
      if (url && kWebSchemes.includes(url.protocol) && url.pathname === '/' && !url.search && !url.hash &&
          !url.username && !url.password) {
        origins.add(url.origin);
      } else {
        console.warn(`kelmar-magazine-origins: ${JSON.stringify(word)} is not an origin (scheme://host[:port])`);
      }
    }
    return origins;
  }
  const notAllowed = (origin, origins) =>
    `${origin}, and this site reads magazines only from ${[...origins].join(', ')}`;

  // The magazine's address, or why the page will not read it.
  function magazineAddress(value) {
    let url;
    try {
      url = new URL(value, location.href);
    } catch {
      return { refused: 'it is not a web address' };
    }
    if (!kWebSchemes.includes(url.protocol)) {
      return { refused: `the page reads magazines over http or https only, not ${url.protocol}` };
    }
    const origins = allowedOrigins();
    if (!origins.has(url.origin)) {
      return { refused: `it is on ${notAllowed(url.origin, origins)}` };
    }
    return { url, origins };
  }

  function refuse(why) {
    words.problem('', `The magazine address in this link is refused: ${why}. ` +
      'A magazine file of your own opens with "Open a magazine", or dropped on the page.');
    words.say('No magazine.');
    words.state('refused');
  }

  // The file name of a magazine's address, as the address spells it.
  const fileName = (url) => url.pathname.split('/').pop() || url.href;

  // A redirect is followed only to an origin the page reads from.
  async function fetchMagazine(url, name, origins) {
    try {
      const response = await fetch(url);
      const landed = new URL(response.url || url).origin;
      if (!origins.has(landed)) return { refused: `it leads on to ${notAllowed(landed, origins)}` };
      const file = fileName(new URL(url));
      if (!response.ok) return { name, file, problem: `HTTP ${response.status} ${response.statusText}`.trim() };
      return { name, file, bytes: new Uint8Array(await response.arrayBuffer()) };
    } catch (problem) {
      return { name, file: fileName(new URL(url)), problem: String(problem.message || problem) };
    }
  }

  async function openFile(file) {
    start({ name: file.name, file: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
  }
  pick.addEventListener('change', (event) => {
    if (event.target.files.length) openFile(event.target.files[0]);
  });
  stage.addEventListener('dragover', (event) => { event.preventDefault(); stage.classList.add('dropping'); });
  stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
  stage.addEventListener('drop', (event) => {
    event.preventDefault();
    stage.classList.remove('dropping');
    if (event.dataTransfer.files.length) openFile(event.dataTransfer.files[0]);
  });

  // The magazine beside the page, or the one ?mag= names, shown by its
  // whole address (encoded, so it reads as an address, not as a sentence).
  async function openStartingMagazine() {
    let found;
    if (mag) {
      const address = magazineAddress(mag);
      found = address.refused ? address : await fetchMagazine(address.url, address.url.href, address.origins);
    } else {
      found = await fetchMagazine(new URL('kelmar.dat', location.href), 'kelmar.dat', allowedOrigins());
    }
    // A file the visitor opened meanwhile is the one read.
    if (started()) return;
    if (found.refused) {
      refuse(found.refused);
      return;
    }
    start(found);
  }
  return { openStarting: openStartingMagazine };
}

// The poster: the cover's picture over the canvas, which starts the reader
// when pressed; without the page's own magazine, the button alone.
function showPoster({ poster, cover, ownMagazine, words, go }) {
  cover.hidden = !ownMagazine;
  poster.hidden = false;
  words.say('Press the picture to start the reader.');
  words.state('poster');
  poster.addEventListener('click', () => {
    poster.hidden = true;
    go();
  }, { once: true });
}
