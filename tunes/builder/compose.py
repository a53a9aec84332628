#!/usr/bin/env python3
"""Writes the five tune sources of tunes/ (the .hsct files the build reads).

The tunes are composed here at a level above the tracker text: chord
progressions, hand-written melodies, and a few accompaniment styles (bass
figures, pad voicings, arpeggios, drum grooves) that this script spreads
over the 64 rows of each pattern. Run it after a change and commit both
this script and the sources it writes:

    tunes/builder/compose.py tunes/

Every tune uses the same channels: 0 lead, 1 echo or counter-melody,
2 bass, 3-4 pad, 5 arpeggio or third pad voice, and in percussion mode
6 bass drum, 7 hi-hat, 8 cymbal (played short, as the snare). Channel n
keeps instrument n for the whole tune, and every pattern sets the speed
and percussion mode on its first row, so a tune sounds the same wherever
it is entered and its loop is seamless.
"""
import os
import sys

SEMITONES = {'C': 0, 'C#': 1, 'Db': 1, 'D': 2, 'D#': 3, 'Eb': 3, 'E': 4, 'F': 5,
             'F#': 6, 'Gb': 6, 'G': 7, 'G#': 8, 'Ab': 8, 'A': 9, 'A#': 10, 'Bb': 10,
             'B': 11}
NAMES = ['C-', 'C#', 'D-', 'D#', 'E-', 'F-', 'F#', 'G-', 'G#', 'A-', 'A#', 'B-']
ROWS = 64
LEAD, ECHO, BASS, PAD1, PAD2, ARP, KICK, HAT, SNARE = range(9)

QUALITIES = {
    '': [0, 4, 7], 'm': [0, 3, 7], '7': [0, 4, 7, 10], 'm7': [0, 3, 7, 10],
    'maj7': [0, 4, 7, 11], 'sus4': [0, 5, 7], 'sus2': [0, 2, 7], 'add9': [0, 4, 7, 14],
    'm9': [0, 3, 7, 10, 14], 'dim': [0, 3, 6], '6': [0, 4, 7, 9], 'm6': [0, 3, 7, 9],
}


def pitch(name):
    """'A4' or 'C#5' -> HSC pitch number octave * 12 + semitone."""
    return int(name[-1]) * 12 + SEMITONES[name[:-1]]


def chord(name):
    """'F#m7' -> (root semitone, intervals); '/X' gives a bass note."""
    bass = None
    if '/' in name:
        name, bass = name.split('/')
    root = name[:2] if len(name) > 1 and name[1] in '#b' else name[:1]
    quality = name[len(root):]
    return SEMITONES[root], QUALITIES[quality], (SEMITONES[bass] if bass else None)


def parse_line(text):
    """A melody: 'E5:4 D5:2 r:2 ~:4' -> [(pitch or 'r' or '~', rows)]."""
    events = []
    for token in text.split():
        what, rows = token.split(':')
        events.append((what if what in ('r', '~') else pitch(what), int(rows)))
    return events


class Pattern:
    def __init__(self):
        self.cells = [[None] * 9 for _ in range(ROWS)]  # (note text, effect)

    def put(self, channel, row, note, effect=None):
        if 0 <= row < ROWS:
            self.cells[row][channel] = (note, effect)

    def effect(self, channel, row, effect):
        note, _ = self.cells[row][channel] or ('---', None)
        self.cells[row][channel] = (note, effect)

    def text(self):
        lines = []
        for row, cells in enumerate(self.cells):
            parts = []
            for cell in cells:
                note, effect = cell or ('---', None)
                parts.append('%s %s' % (note, effect or '..'))
            lines.append('%02d %s' % (row, ' | '.join(parts)))
        return '\n'.join(lines)


def note_text(p):
    return '%s%d' % (NAMES[p % 12], p // 12)


def place_line(pat, channel, events, start=0, transpose=0, hold=True):
    """Writes a melody; a rest keys the note off, '~' ties. Without hold,
    every note is keyed off at its end (for instruments that sustain)."""
    row = start
    for what, rows in events:
        if what == 'r':
            pat.put(channel, row, 'off')
        elif what != '~':
            pat.put(channel, row, note_text(what + transpose))
            if not hold and rows > 1:
                pat.put(channel, row + rows - 1, 'off')
        row += rows
    return row


def line_length(events):
    return sum(rows for _, rows in events)


def voicing(root, intervals, low, previous, voices):
    """Chord tones from low upwards, the set nearest the previous voicing."""
    tones = sorted({(root + i) % 12 for i in intervals})
    candidates = []
    for p in range(low, low + 15):
        if p % 12 in tones:
            candidates.append(p)
    third = (root + intervals[1]) % 12
    best = None
    for first in range(len(candidates)):
        pick = candidates[first:first + voices]
        if len(pick) < voices:
            break
        if third not in {p % 12 for p in pick}:
            continue  # the third says major or minor: every voicing has it
        cost = sum(abs(a - b) for a, b in zip(pick, previous)) if previous else pick[0]
        if best is None or cost < best[0]:
            best = (cost, pick)
    return best[1]


# Bass figures over one chord of a given length: list of (row, offset).
def bass_rows(style, length, root, intervals, target):
    """target: the next chord's bass note, relative to this one's."""
    third = intervals[1]
    fifth = 7 if 7 in intervals else intervals[2]
    out = []
    if style == 'long':
        out = [(0, 0)]
        if length >= 16:
            out.append((length // 2 + length // 4, 7 if 7 in intervals else 0))
    elif style == 'walk':  # quarter notes: root, fifth, sixth/octave, approach
        steps = [0, fifth, 12, fifth]
        for i, row in enumerate(range(0, length, 4)):
            out.append((row, steps[i % 4]))
        if target is not None and length >= 8:  # step into the next chord
            out[-1] = (out[-1][0], target + 1 if target < -1 else target - 1)
    elif style == 'octave8':  # eighths, low and high root
        for row in range(0, length, 2):
            out.append((row, 12 if (row // 2) % 2 else 0))
    elif style == 'drive16':  # sixteenths, a fifth on the last beat
        for row in range(length):
            out.append((row, fifth if row % 16 in (12, 14) else (12 if row % 8 == 6 else 0)))
    elif style == 'syncop':  # syncopated: 1, a of 1, and of 2, 3, and of 3, 4
        figure = [(0, 0), (3, 0), (6, 12), (8, 0), (10, fifth), (12, 12), (14, third + 12)]
        for bar in range(0, length, 16):
            out += [(bar + r, o) for r, o in figure if bar + r < length]
    elif style == 'pump':  # offbeat-free eighths with a rest on the and of 4
        figure = [(0, 0), (2, 0), (4, 0), (6, 12), (8, 0), (10, 0), (12, fifth)]
        for bar in range(0, length, 16):
            out += [(bar + r, o) for r, o in figure if bar + r < length]
    return out


class Tune:
    def __init__(self, title, speed, bass_octave=2, pad_low=None):
        self.title = title
        self.speed = speed
        self.bass_octave = bass_octave
        self.pad_low = pad_low if pad_low is not None else pitch('F3')
        self.instruments = {}
        self.patterns = []
        self.order = []
        self.trailing_zeros = 0
        # Hi-hat and snare levels are set with every hit (Bx and Ax: total
        # level 4x, higher is quieter), so accents and ghost notes can vary.
        self.hat_volume = 2
        self.snare_volume = 3

    def instrument(self, number, name, car, mod, feedback, connection='fm', finetune=0):
        self.instruments[number] = (name, car, mod, feedback, connection, finetune)

    def pattern(self, chords, lead=None, echo=None, echo_delay=3, counter=None,
                bass='octave8', pad=True, pad_rhythm=None, arp=None, drums=None,
                lead_transpose=0, fill=False, last_bass=None, pad_voices=2):
        """One 64-row pattern. chords: 'Am:16 F:16 ...' (name:rows)."""
        pat = Pattern()
        progression = []
        row = 0
        for token in chords.split():
            name, rows = token.split(':')
            progression.append((row, int(rows), chord(name)))
            row += int(rows)
        assert row == ROWS, (self.title, chords, row)
        # Global state, set on the first row of every pattern.
        pat.put(PAD1, 0, '---', 'F%X' % (self.speed - 1))
        pat.put(PAD2, 0, '---', '05')
        # Bass.
        if bass:
            for i, (start, length, (root, intervals, over)) in enumerate(progression):
                if i + 1 < len(progression):
                    next_root, _, next_over = progression[i + 1][2]
                    nxt = next_over if next_over is not None else next_root
                else:
                    nxt = last_bass
                # Over a slash chord the first note is the given bass and
                # the figure goes on from the root just below it.
                low = self.bass_octave * 12 + (over if over is not None else root)
                base = low - ((over - root) % 12 if over is not None else 0)
                target = None if nxt is None else self.bass_octave * 12 + nxt - base
                for r, offset in bass_rows(bass, length, root, intervals, target):
                    note = low if (over is not None and r == 0) else base + offset
                    pat.put(BASS, start + r, note_text(note))
        # Pads: voice-led chord tones, struck at each chord change.
        previous = None
        for start, length, (root, intervals, _) in progression:
            if not pad:
                break
            voices = voicing(root, intervals, self.pad_low, previous, pad_voices)
            previous = voices
            channels = [PAD1, PAD2, ARP][:pad_voices]
            hits = pad_rhythm or [0]
            for channel, p in zip(channels, voices):
                for r in hits:
                    if r < length:
                        note, effect = pat.cells[start + r][channel] or ('---', None)
                        pat.put(channel, start + r, note_text(p), effect)
        # Arpeggio over the chord tones.
        if arp:
            octave, step, shape = arp
            for start, length, (root, intervals, _) in progression:
                tones = [octave * 12 + root + i for i in intervals]
                tones = tones + [t + 12 for t in tones]
                order = {'up': tones[:4] + tones[4:6], 'updown': tones[:4] + tones[2:0:-1],
                         'wide': [tones[0], tones[2], tones[4 % len(tones)], tones[1] + 12]}[shape]
                for i, r in enumerate(range(0, length, step)):
                    pat.put(ARP, start + r, note_text(order[i % len(order)]))
        # Melodies.
        if lead:
            events = parse_line(lead)
            assert line_length(events) == ROWS, (self.title, lead, line_length(events))
            place_line(pat, LEAD, events, transpose=lead_transpose)
            if echo:
                place_line(pat, ECHO, events[:], start=echo_delay, transpose=lead_transpose)
        if counter:
            events = parse_line(counter)
            assert line_length(events) == ROWS, (self.title, counter, line_length(events))
            place_line(pat, ECHO, events)
        # Drums: one 16-step bar repeated, the last bar a fill if asked.
        if drums:
            for bar in range(4):
                kick, hat, snare = drums
                if fill and bar == 3:
                    kick, hat, snare = FILL
                for step in range(16):
                    row = bar * 16 + step
                    if kick[step] == 'x':
                        pat.put(KICK, row, 'C-2')
                    if hat[step] in 'xo':
                        step_down = 0 if hat[step] == 'x' else 3
                        pat.put(HAT, row, 'G-4', 'B%X' % min(15, self.hat_volume + step_down))
                    if snare[step] in 'xgs':
                        step_down = {'x': 0, 's': 2, 'g': 4}[snare[step]]
                        volume = 'A%X' % min(15, self.snare_volume + step_down)
                        pat.put(SNARE, row, 'C-5', volume)
        # A voice with nothing to play on the first row is keyed off there,
        # so no note of the pattern before (or of the tune's end, at the
        # loop) rings on into this one.
        for channel in (LEAD, ECHO, PAD1, PAD2, ARP):
            note, effect = pat.cells[0][channel] or ('---', None)
            if note == '---':
                pat.put(channel, 0, 'off', effect)
        self.patterns.append(pat)
        return len(self.patterns) - 1

    def source(self):
        out = ['# %s' % self.title,
               '# Written by tunes/builder/compose.py; edit there and run it again.',
               'title "%s"' % self.title]
        if self.trailing_zeros:
            out.append('trailing-zeros %d' % self.trailing_zeros)
        out.append('order ' + ' '.join(str(p) for p in self.order))
        out.append('')
        for number in sorted(self.instruments):
            name, car, mod, feedback, connection, finetune = self.instruments[number]
            out.append('instrument %d "%s"' % (number, name))
            out.append('  car ' + car)
            out.append('  mod ' + mod)
            line = '  feedback %d %s' % (feedback, connection)
            if finetune:
                line += ' finetune %d' % finetune
            out.append(line)
        out.append('')
        for number, pat in enumerate(self.patterns):
            out.append('pattern %d' % number)
            out.append('#  lead    | echo    | bass    | pad     | pad     | arp     | kick    | hat     | snare')
            out.append(pat.text())
            out.append('')
        return '\n'.join(out)


FILL = ('x.........x.x...', 'x.o.x.o.x.o.....', '....x..g.sxsxxxx')

# Drum grooves: kick, hat (x loud, o soft), snare (x, s softer, g ghost).
GROOVES = {
    'pop': ('x.....x.x.......', 'x.o.x.o.x.o.x.oo', '....x.......x...'),
    'drive': ('x...x...x...x...', 'o.x.o.x.o.x.o.xo', '....x..g....x...'),
    'busy': ('x..x..x.x.x...x.', 'xoxoxoxoxoxoxoxo', '....x..g.g..x..g'),
    'half': ('x.........x.....', 'x...o...x...o...', '........x.......'),
    'calm': ('x...........x...', 'x.o.x.o.x.o.x.o.', '........x.......'),
    'shuffle': ('x.....x...x.....', 'x.ox.ox.ox.ox.o.', '....x.......x..g'),
    'hats': ('................', 'x.o.x.o.x.o.x.o.', '................'),
}


# Instruments. Field order: mult, level, attack, decay, sustain, release,
# wave, then flags (sus holds the note until key off, vib adds vibrato).
def op(mult, level, attack, decay, sustain, release, wave=0, flags=''):
    text = 'mult %d level %d attack %d decay %d sustain %d release %d wave %d' % (
        mult, level, attack, decay, sustain, release, wave)
    return text + (' ' + flags if flags else '')


def drums(tune, kick_level=6, hat_volume=2, snare_volume=3):
    tune.hat_volume = hat_volume
    tune.snare_volume = snare_volume
    hat_level, snare_level = 4 * hat_volume, 4 * snare_volume
    tune.instrument(KICK, 'bass drum', op(1, kick_level, 15, 7, 15, 7), op(0, 10, 15, 8, 15, 8), 5)
    # The hi-hat sounds from channel 7's modulator, the cymbal from
    # channel 8's carrier; their other operators stay quiet.
    tune.instrument(HAT, 'hi-hat', op(1, 63, 15, 15, 15, 15), op(1, hat_level, 15, 9, 15, 9), 0)
    tune.instrument(SNARE, 'snare', op(1, snare_level, 15, 7, 15, 7), op(1, 63, 15, 15, 15, 15), 0)


# --- 0: Harbour Lights (A minor, 136 bpm, easy synth-pop) -----------------
def harbour_lights():
    t = Tune('Harbour Lights', speed=2, bass_octave=2, pad_low=pitch('E3'))
    t.trailing_zeros = 1
    t.instrument(LEAD, 'soft brass', op(1, 2, 13, 2, 2, 5, 0, 'sus vib'),
                 op(1, 26, 12, 3, 4, 5, 0, 'sus'), 5)
    t.instrument(ECHO, 'brass echo', op(1, 14, 13, 2, 2, 5, 0, 'sus vib'),
                 op(1, 30, 12, 3, 4, 5, 0, 'sus'), 4)
    t.instrument(BASS, 'finger bass', op(1, 3, 15, 4, 4, 7, 0, 'sus'),
                 op(0, 18, 15, 5, 6, 7, 0, 'sus'), 5)
    t.instrument(PAD1, 'string pad', op(1, 10, 7, 2, 2, 5, 0, 'sus vib'),
                 op(2, 34, 6, 2, 2, 5, 1, 'sus'), 3)
    t.instrument(PAD2, 'string pad', op(1, 10, 7, 2, 2, 5, 0, 'sus vib'),
                 op(2, 34, 6, 2, 2, 5, 1, 'sus'), 3)
    t.instrument(ARP, 'glass pluck', op(1, 8, 15, 5, 8, 6), op(4, 30, 15, 6, 7, 6), 3)
    drums(t)
    verse = 'Am:16 F:16 C:16 G:16'
    chorus = 'F:16 G:16 Em:16 Am:16'
    bridge = 'Dm:16 Am:16 Bb:16 E:16'
    arp = (4, 1, 'updown')
    a1 = ('A4:4 C5:2 E5:4 D5:2 C5:2 B4:2 A4:6 ~:2 F4:2 A4:2 C5:4 '
          'G4:6 E4:2 G4:4 C5:4 D5:6 B4:2 G4:4 r:4')
    a2 = ('A4:4 C5:2 E5:4 G5:2 E5:2 D5:2 C5:6 ~:2 A4:2 C5:2 F5:4 '
          'E5:6 D5:2 C5:4 E5:4 D5:8 B4:4 r:4')
    b1 = ('A5:6 G5:2 F5:4 E5:2 F5:2 G5:6 F5:2 E5:4 D5:4 '
          'E5:6 D5:2 B4:4 G4:4 A4:12 r:4')
    b2 = ('C6:6 B5:2 A5:4 G5:2 A5:2 B5:6 A5:2 G5:4 D5:4 '
          'G5:6 E5:2 B4:4 E5:2 G5:2 A5:12 r:4')
    c1 = ('F5:8 E5:4 D5:4 E5:8 C5:4 A4:4 D5:6 F5:2 ~:8 E5:12 r:4')
    c2 = ('A5:8 G5:4 F5:4 E5:8 A5:4 C6:4 Bb5:6 A5:2 G5:8 G#5:12 r:4')
    solo = ('E5:2 A5:2 E5:2 C5:2 A4:2 C5:2 E5:2 A5:2 F5:2 A5:2 F5:2 C5:2 A4:2 C5:2 F5:2 A5:2 '
            'G5:2 E5:2 C5:2 E5:2 G5:2 C6:2 G5:2 E5:2 D5:2 G5:2 B5:2 G5:2 D5:4 r:4')
    intro = t.pattern(verse, bass='octave8', arp=arp, drums=GROOVES['hats'], pad=False)
    p1 = t.pattern(verse, lead=a1, echo=True, arp=arp, drums=GROOVES['pop'])
    p2 = t.pattern(verse, lead=a2, echo=True, arp=arp, drums=GROOVES['pop'], fill=True)
    p3 = t.pattern(chorus, lead=b1, echo=True, arp=arp, drums=GROOVES['pop'])
    p4 = t.pattern(chorus, lead=b2, echo=True, arp=arp, drums=GROOVES['pop'], fill=True)
    p5 = t.pattern(bridge, lead=c1, echo=True, bass='walk', drums=GROOVES['half'])
    p6 = t.pattern(bridge, lead=c2, echo=True, bass='walk', arp=arp, drums=GROOVES['half'],
                   fill=True)
    p7 = t.pattern(verse, lead=solo, bass='octave8', drums=GROOVES['pop'])
    p8 = t.pattern('Am:16 F:16 Dm:16 E:16', bass='octave8', arp=arp,
                   drums=GROOVES['pop'], fill=True)
    t.order = [intro, p1, p2, p3, p4, p5, p6, p1, p2, p3, p4, p7, p8,
               p5, p6, p3, p4, p7, p8]
    return t


# --- 1: Still Water (D major, slow and calm) --------------------------------
def still_water():
    t = Tune('Still Water', speed=4, bass_octave=2, pad_low=pitch('F#3'))
    t.instrument(LEAD, 'electric piano', op(1, 4, 15, 3, 5, 5), op(3, 32, 15, 4, 6, 5), 2)
    t.instrument(ECHO, 'piano echo', op(1, 18, 15, 3, 5, 5), op(3, 36, 15, 4, 6, 5), 2)
    t.instrument(BASS, 'round bass', op(1, 2, 14, 3, 3, 5, 0, 'sus'),
                 op(1, 30, 14, 4, 5, 5, 0, 'sus'), 3)
    for ch in (PAD1, PAD2, ARP):
        t.instrument(ch, 'warm pad', op(1, 14, 4, 1, 2, 4, 0, 'sus vib'),
                     op(1, 38, 3, 1, 3, 4, 0, 'sus'), 2)
    drums(t, kick_level=12, hat_volume=3, snare_volume=4)
    a = ('F#5:6 E5:2 D5:4 A4:4 B4:6 C#5:2 D5:4 F#5:4 '
         'G5:6 F#5:2 E5:4 D5:4 E5:12 r:4')
    b = ('A5:6 F#5:2 E5:4 D5:4 C#5:6 D5:2 E5:4 A4:4 '
         'B4:6 D5:2 G5:4 F#5:4 E5:8 C#5:4 r:4')
    c = ('G5:4 F#5:4 E5:4 B4:4 A4:4 C#5:4 F#5:8 '
         'B5:6 A5:2 G5:4 D5:4 A5:12 r:4')
    p0 = t.pattern('Dmaj7:16 Bm7:16 Gmaj7:16 Asus4:8 A:8', lead=a, echo=True, bass='long',
                   pad_voices=3, drums=GROOVES['calm'])
    p1 = t.pattern('Dmaj7:16 F#m7:16 Gmaj7:16 A:16', lead=b, echo=True, bass='long',
                   pad_voices=3, drums=GROOVES['calm'])
    p2 = t.pattern('Em7:16 F#m7:16 Gmaj7:16 A:16', lead=c, echo=True, bass='long',
                   pad_voices=3, drums=GROOVES['calm'])
    t.order = [p0, p1, p2, p0, p1]
    return t


# --- 2: Circuit Run (E minor, the liveliest) --------------------------------
def circuit_run():
    t = Tune('Circuit Run', speed=2, bass_octave=2, pad_low=pitch('E3'))
    t.instrument(LEAD, 'square lead', op(1, 4, 15, 2, 2, 6, 0, 'sus vib'),
                 op(1, 20, 15, 4, 3, 6, 1, 'sus'), 6)
    t.instrument(ECHO, 'counter lead', op(2, 10, 14, 2, 3, 6, 0, 'sus'),
                 op(1, 28, 14, 3, 4, 6, 2, 'sus'), 4)
    t.instrument(BASS, 'slap bass', op(1, 3, 15, 5, 5, 8, 0, 'sus'),
                 op(1, 14, 15, 7, 8, 8, 0, 'sus'), 6)
    for ch in (PAD1, PAD2):
        t.instrument(ch, 'organ pad', op(1, 14, 10, 1, 2, 5, 0, 'sus vib'),
                     op(2, 30, 9, 2, 3, 5, 0, 'sus'), 2)
    t.instrument(ARP, 'chip pluck', op(1, 6, 15, 6, 9, 6), op(2, 24, 15, 7, 9, 6, 1), 4)
    drums(t)
    arp = (4, 1, 'up')
    va = 'Em:16 C:16 D:16 Bm:16'
    vb = 'Em:16 C:16 Am:16 B:16'
    ch = 'C:16 D:16 Bm:16 Em:16'
    br = 'Am:16 Em:16 F:16 B7:16'
    la1 = ('E5:2 G5:2 B5:4 A5:2 G5:2 E5:4 G5:2 E5:2 C5:4 D5:4 E5:2 C5:2 '
           'D5:3 F#5:3 A5:2 G5:2 F#5:2 D5:4 F#5:4 B4:4 D5:4 r:4')
    la2 = ('E5:2 G5:2 B5:4 A5:2 G5:2 E5:4 G5:2 C6:2 B5:4 A5:4 G5:4 '
           'A5:2 G5:2 F#5:4 D5:4 E5:2 F#5:2 B4:8 D#5:4 r:4')
    lb1 = ('B5:4 A5:2 G5:2 E5:8 G5:4 F#5:2 E5:2 C5:8 '
           'E5:4 D5:2 C5:2 A4:4 C5:4 D#5:8 F#5:4 r:4')
    lb2 = ('B5:4 C6:2 B5:2 G5:8 A5:4 G5:2 E5:2 G5:8 '
           'C6:4 B5:2 A5:2 E5:4 A5:4 B5:8 D#6:4 r:4')
    lc1 = ('G5:6 E5:2 C5:4 E5:4 A5:6 F#5:2 D5:4 A5:4 '
           'B5:6 A5:2 F#5:4 D5:4 E5:12 r:4')
    lc2 = ('C6:6 B5:2 G5:4 E5:4 D6:6 C6:2 A5:4 F#5:4 '
           'F#5:6 G5:2 A5:4 B5:4 E6:12 r:4')
    ld = ('C5:8 E5:4 A5:4 B5:8 G5:4 E5:4 F5:6 A5:2 C6:8 B5:8 A5:4 D#5:4')
    counter_c = ('E4:8 G4:8 F#4:8 A4:8 F#4:8 D4:8 G4:8 B4:8')
    solo = ('E5:1 F#5:1 G5:1 B5:1 E6:2 B5:2 G5:2 E5:2 B4:2 G4:2 C5:2 E5:2 G5:2 C6:2 G5:2 E5:2 '
            'D5:2 F#5:2 A5:2 D6:2 A5:2 F#5:2 D5:2 A4:2 B4:2 D5:2 F#5:2 B5:4 A5:2 F#5:2 D5:2 ~:2 r:2')
    g = GROOVES
    i0 = t.pattern(va, bass='syncop', pad=False, drums=g['drive'])
    i1 = t.pattern(va, bass='syncop', pad=False, arp=arp, drums=g['drive'], fill=True)
    a1 = t.pattern(va, lead=la1, bass='syncop', arp=arp, drums=g['busy'])
    a2 = t.pattern('Em:16 C:16 D:16 B7:16', lead=la2, bass='syncop', arp=arp, drums=g['busy'], fill=True)
    b1 = t.pattern(vb, lead=lb1, echo=True, bass='octave8', drums=g['drive'])
    b2 = t.pattern(vb, lead=lb2, echo=True, bass='octave8', drums=g['drive'], fill=True)
    c1 = t.pattern(ch, lead=lc1, counter=counter_c, bass='drive16', arp=arp, drums=g['busy'])
    c2 = t.pattern(ch, lead=lc2, counter=counter_c, bass='drive16', arp=arp, drums=g['busy'],
                   fill=True)
    d1 = t.pattern(br, lead=ld, echo=True, bass='walk', drums=g['half'])
    d2 = t.pattern(br, lead=ld, echo=True, lead_transpose=12, bass='walk', arp=(4, 2, 'up'),
                   drums=g['half'], fill=True)
    down = t.pattern('Em:16 C:16 Am:16 B:16', bass='long', arp=(4, 2, 'updown'),
                     drums=g['hats'])
    build = t.pattern(va, bass='drive16', arp=arp, drums=g['drive'], fill=True)
    sol = t.pattern(va, lead=solo, bass='syncop', arp=None, drums=g['busy'])
    c3 = t.pattern(ch, lead=lc2, echo=True, echo_delay=2, bass='drive16', arp=arp,
                   drums=g['busy'], fill=True)
    turn = t.pattern('Em:16 C:16 D:16 B7:16', bass='octave8', arp=arp, drums=g['busy'],
                     fill=True)
    t.order = [i0, i1, a1, a2, b1, b2, c1, c2,
               a1, a2, b1, b2, c1, c2,
               d1, d2, down, build,
               sol, a2, b1, b2, c1, c3,
               d1, d2, sol, a2, c1, c2, c1, c3, turn, turn]
    return t


# --- 3: Lantern Walk (F major, relaxed) -------------------------------------
def lantern_walk():
    t = Tune('Lantern Walk', speed=3, bass_octave=2, pad_low=pitch('F3'))
    t.instrument(LEAD, 'flute', op(1, 4, 9, 2, 2, 5, 0, 'sus vib'),
                 op(2, 34, 8, 3, 5, 5, 0, 'sus'), 3)
    t.instrument(ECHO, 'clarinet', op(1, 10, 11, 2, 2, 5, 0, 'sus'),
                 op(3, 28, 10, 3, 4, 5, 0, 'sus'), 4)
    t.instrument(BASS, 'upright bass', op(1, 2, 15, 4, 5, 6), op(1, 20, 15, 6, 6, 6), 4)
    for ch in (PAD1, PAD2):
        t.instrument(ch, 'reed organ', op(1, 14, 8, 1, 2, 5, 0, 'sus'),
                     op(1, 32, 8, 2, 3, 5, 1, 'sus'), 3)
    t.instrument(ARP, 'harp', op(1, 11, 15, 4, 7, 5), op(2, 30, 15, 5, 8, 5), 2)
    drums(t, kick_level=8, hat_volume=2, snare_volume=4)
    arp = (4, 2, 'wide')
    va = 'F:16 Dm:16 Bb:16 C:16'
    vb = 'Bb:16 F/A:16 Gm7:16 C7:16'
    vc = 'Dm:16 Am:16 Bb:16 Gm7:8 C7:8'
    la = ('C5:6 A4:2 F4:4 A4:4 D5:6 C5:2 A4:8 '
          'Bb4:4 D5:4 F5:4 D5:4 E5:12 r:4')
    la2 = ('C5:6 F5:2 E5:4 C5:4 D5:6 F5:2 A5:8 '
           'G5:4 F5:4 D5:4 Bb4:4 C5:12 r:4')
    lb = ('D5:6 F5:2 Bb5:4 A5:4 C5:6 F5:2 A5:8 '
          'G5:4 F5:4 E5:4 D5:4 E5:4 G5:4 C5:4 r:4')
    lb2 = ('F5:6 D5:2 Bb4:4 D5:4 F5:6 E5:2 C5:8 '
           'Bb4:4 A4:4 G4:4 Bb4:4 C5:12 r:4')
    lc = ('A5:8 F5:4 D5:4 E5:8 C5:4 A4:4 D5:6 F5:2 Bb5:8 A5:4 G5:4 E5:4 C5:4')
    counter_a = 'A4:16 F4:16 F4:16 G4:12 r:4'
    counter_c = 'F4:8 A4:8 E4:8 C4:8 F4:16 G4:8 E4:8'
    intro = t.pattern(va, bass='walk', arp=arp, drums=GROOVES['hats'], last_bass=5)
    p1 = t.pattern(va, lead=la, counter=counter_a, bass='walk', arp=arp,
                   drums=GROOVES['shuffle'], last_bass=5)
    p2 = t.pattern(va, lead=la2, counter=counter_a, bass='walk', arp=arp,
                   drums=GROOVES['shuffle'], fill=True, last_bass=10)
    p3 = t.pattern(vb, lead=lb, echo=True, echo_delay=4, bass='walk', arp=arp,
                   drums=GROOVES['shuffle'], last_bass=10)
    p4 = t.pattern(vb, lead=lb2, echo=True, echo_delay=4, bass='walk', arp=arp,
                   drums=GROOVES['shuffle'], fill=True, last_bass=2)
    p5 = t.pattern(vc, lead=lc, counter=counter_c, bass='walk', drums=GROOVES['half'],
                   last_bass=2)
    p6 = t.pattern(vc, lead=lc, lead_transpose=-12, echo=True,
                   echo_delay=4, bass='walk', arp=arp, drums=GROOVES['half'], fill=True,
                   last_bass=5)
    t.order = [intro, p1, p2, p3, p4, p1, p2, p5, p6, p3, p4, p1, p2, p6]
    return t


# --- 4: Night Drive (C minor, driving) ---------------------------------------
def night_drive():
    t = Tune('Night Drive', speed=2, bass_octave=2, pad_low=pitch('G3'))
    t.instrument(LEAD, 'saw lead', op(1, 3, 14, 2, 2, 6, 0, 'sus vib'),
                 op(1, 16, 14, 3, 3, 6, 0, 'sus'), 6)
    t.instrument(ECHO, 'lead echo', op(1, 16, 14, 2, 2, 6, 0, 'sus vib'),
                 op(1, 22, 14, 3, 3, 6, 0, 'sus'), 5)
    t.instrument(BASS, 'pulse bass', op(1, 3, 15, 6, 6, 9), op(1, 16, 15, 8, 8, 9, 0), 6)
    for ch in (PAD1, PAD2):
        t.instrument(ch, 'synth strings', op(1, 12, 9, 1, 2, 5, 0, 'sus vib'),
                     op(1, 28, 8, 2, 3, 5, 1, 'sus'), 4)
    t.instrument(ARP, 'sync pluck', op(1, 8, 15, 5, 9, 6), op(3, 28, 15, 6, 9, 6, 1), 5)
    drums(t)
    va = 'Cm:16 Ab:16 Bb:16 Gm:16'
    vb = 'Ab:16 Bb:16 Cm:16 G:16'
    vc = 'Fm:16 Cm:16 Ab:16 G:16'
    la = ('G5:4 Eb5:2 C5:2 D5:4 Eb5:4 C5:6 Ab4:2 ~:8 '
          'D5:4 F5:2 Bb5:2 ~:4 G5:4 D5:8 Bb4:4 r:4')
    la2 = ('C6:4 Bb5:2 G5:2 Ab5:4 G5:4 Eb5:6 C5:2 ~:4 Eb5:4 '
           'F5:4 D5:2 Bb4:2 F5:4 G5:4 ~:8 B4:4 r:4')
    lb = ('Ab5:6 G5:2 F5:4 Eb5:4 F5:6 Eb5:2 D5:4 Bb4:4 '
          'C5:4 Eb5:4 G5:4 C6:4 B5:12 r:4')
    lc = ('F5:8 Ab5:4 C6:4 G5:8 Eb5:8 Ab5:6 G5:2 F5:4 Eb5:4 D5:8 B4:4 r:4')
    arp = (4, 1, 'up')
    p0 = t.pattern(va, bass='drive16', pad=False, arp=arp, drums=GROOVES['drive'])
    p1 = t.pattern(va, lead=la, echo=True, bass='drive16', drums=GROOVES['drive'])
    p2 = t.pattern(vb, lead=lb, echo=True, bass='drive16', arp=arp, drums=GROOVES['busy'],
                   fill=True)
    p3 = t.pattern(vc, lead=lc, echo=True, echo_delay=6, bass='pump', arp=(4, 2, 'updown'),
                   drums=GROOVES['half'], fill=True)
    p4 = t.pattern('Cm:16 Ab:16 Bb:16 G:16', lead=la2, echo=True, bass='drive16', arp=arp, drums=GROOVES['busy'])
    t.order = [p0, p1, p2, p1, p2, p3, p4, p1, p2, p4, p3]
    return t


TUNES = [('0-harbour-lights.hsct', harbour_lights), ('1-still-water.hsct', still_water),
         ('2-circuit-run.hsct', circuit_run), ('3-lantern-walk.hsct', lantern_walk),
         ('4-night-drive.hsct', night_drive)]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else 'tunes'
    for name, compose in TUNES:
        tune = compose()
        with open(os.path.join(folder, name), 'w') as out:
            out.write(tune.source() + '\n')
        print('%s: %d patterns, %d positions' % (name, len(tune.patterns), len(tune.order)))


if __name__ == '__main__':
    main()
