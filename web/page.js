// The page around the programs: the list, the canvas the running program draws on, its keys, its
// speaker, full screen and screenshots. The programs themselves are the module (C++ compiled to
// WebAssembly, fendrak.wasm, and fendrak.js that runs it), loaded in the background once the page
// shows; hosts/web/ is its side of the calls below.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const player = $('player');  // the picture and its controls: what full screen shows
  const stage = $('stage');
  const list = $('list');
  const canvas = $('canvas');
  const buttons = [...document.querySelectorAll('#programs button')];
  const pageTitle = document.title;

  // The address's fragment: #program&flag&key=value..., for links that start a program
  // (#wirebox) and for how the page shows it (#promo&embed: the picture and its controls only).
  function parseHash(hash) {
    const parts = hash.replace(/^#/, '').split('&').filter((part) => part);
    const options = {};
    let name = null;
    parts.forEach((part, index) => {
      const equals = part.indexOf('=');
      if (equals >= 0) {
        options[decodeURIComponent(part.slice(0, equals))] =
            decodeURIComponent(part.slice(equals + 1));
      } else if (index === 0 && buttons.some((b) => b.dataset.program === part)) {
        name = part;
      } else {
        options[decodeURIComponent(part)] = true;
      }
    });
    return {program: name, options};
  }
  const linked = parseHash(location.hash);
  const options = linked.options;
  const embedded = options.embed === true;
  document.body.classList.toggle('embed', embedded);
  const screen = window.fendrakScreen(canvas, stage, {useGpu: options.scale !== 'css',
                                                     renderer: options.renderer || 'auto'});

  // fendrak_key's answers (hosts/web/web_keys.h, WebKeyAction) and the codes of fendrak_start and
  // fendrak_status besides an exit status (hosts/web/web_main.cpp).
  const KEY_NONE = 0, KEY_STROKE = 1, KEY_FULL_SCREEN = 2, KEY_SCREENSHOT = 3, KEY_MUTE = 4,
        KEY_PAUSE = 5, KEY_RECORD = 6;
  const RUN_STOPPED_BY_PAGE = -1;
  let recorder = null;  // the page's video recording while one runs
  const PIT_HZ = 1193182;  // the timer's clock, which the tones are timed in

  // list: the list shows; starting: a program's code is loading; running: a program runs;
  // stopped: a program stopped with an error and its message stays until a key.
  let mode = 'list';
  let program = null;
  let module = null;
  let loading = null;
  let paused = false;
  let saverRuns = false;  // saverpick's prompt has been answered: a tap ends the saver
  const passedKeys = new Set();  // keys whose keydown went to the program: their keyup does too
  // For measurements: when each program started and first drew, and how long keys took to a
  // changed picture (to the canvas, and to the frame that shows it). Each list keeps its latest
  // TIMINGS_KEPT entries, so a page that stays open for days does not grow.
  const TIMINGS_KEPT = 100;
  const timings = {starts: [], keyLatencies: [], keyFrames: []};
  function keep(list, entry) {
    list.push(entry);
    if (list.length > TIMINGS_KEPT) {
      list.splice(0, list.length - TIMINGS_KEPT);
    }
  }
  let run = null;      // the timing record of the running program
  let keyTime = null;  // when the last key for the program came, until the picture changes

  function say(element, text) {
    element.textContent = text;
    element.hidden = !text;
  }
  const problem = (text) => say($('problem'), text);

  // --- The calls the module makes (hosts/web/web_page.h) --------------------------------------

  const pageSide = {
    show(buffer, pointer, width, height, x, y, w, h) {
      screen.show(buffer, pointer, width, height, x, y, w, h);
      const now = performance.now();
      if (run && run.firstPicture === null) {
        const shown = run;
        shown.firstPicture = now;
        shown.firstSize = [width, height];
        requestAnimationFrame(() => shown.firstFrame = performance.now());
      }
      if (keyTime !== null) {
        const since = keyTime;
        keep(timings.keyLatencies, now - since);
        requestAnimationFrame(() => keep(timings.keyFrames, performance.now() - since));
        keyTime = null;
      }
    },
    showScaled: (...part) => screen.showScaled(...part),
    audioRate: () => speaker.rate(),
    audioTones: (tones, now) => speaker.tones(tones, now),
  };

  // --- The speaker ------------------------------------------------------------------------------

  // Runs in the audio thread (its source is handed to the worklet as text): sounds the tones the
  // module hands over, each whole (hosts/web/web_tones.h), and counts the clicks it plays, a click
  // being a run of sound between silences. A tone carries its place on the program's sample clock,
  // which the worklet lays on its own frames when a tone comes to a silent speaker: the program's
  // now on the frame now, so each tone sounds the lead after it was queued. A tone that comes too
  // late for its place starts as soon as it comes, and the tones after it keep their distance.
  function speakerProcessor() {
    const PIT_HZ = 1193182;
    const LEVEL = 6000 / 32768;  // the bare square wave's level (ToneSynth::kLevel)
    class Speaker extends AudioWorkletProcessor {
      constructor() {
        super();
        this.waiting = [];   // tones to come, in order, each with the frame it starts on
        this.tone = null;    // the tone sounding
        this.offset = 0;     // frame = program sample + offset, for tones that come now
        this.anchored = false;
        this.clicks = 0;
        this.run = 0;
        this.lengths = [];
        this.port.onmessage = (event) => this.receive(event.data);
      }
      receive(message) {
        if (message === 'count') {
          this.port.postMessage({clicks: this.clicks, lengths: this.lengths.slice(),
                                 waiting: this.waiting.length});
        } else if (message === 'restart') {
          this.anchored = false;  // a program starts on a clock of its own
        } else if (message === 'stop') {
          this.waiting = [];
          this.tone = null;
          this.anchored = false;
        } else {
          if (!this.anchored || (this.tone === null && this.waiting.length === 0)) {
            this.offset = currentFrame - message.now;
            this.anchored = true;
          }
          const values = message.tones;
          for (let i = 0; i < values.length; i += 4) {
            const [first, start, end, divisor] = values.subarray(i, i + 4);
            this.waiting.push({frame: first + this.offset, first, start, end, divisor,
                               half: Math.floor(divisor / 2), shift: 0});
          }
        }
      }
      // The timer cycle a program sample stands for, floor(n x PIT_HZ / rate), exact in doubles.
      cycleOf(n) {
        const within = n % sampleRate;
        return (n - within) / sampleRate * PIT_HZ + Math.floor(within * PIT_HZ / sampleRate);
      }
      next(frame) {
        if (this.tone !== null && this.cycleOf(frame - this.tone.shift) >= this.tone.end) {
          this.tone = null;
        }
        if (this.tone === null && this.waiting.length > 0 && this.waiting[0].frame <= frame) {
          const late = frame - this.waiting[0].frame;
          if (late > 0) {
            for (const tone of this.waiting) {
              tone.frame += late;
            }
            this.offset += late;
          }
          this.tone = this.waiting.shift();
          this.tone.shift = this.tone.frame - this.tone.first;
        }
        const tone = this.tone;
        if (tone === null || tone.divisor < 2) {
          return 0;
        }
        const into = this.cycleOf(frame - tone.shift) - tone.start;
        return into % tone.divisor < tone.half ? LEVEL : -LEVEL;
      }
      process(inputs, outputs) {
        const out = outputs[0][0];
        const idle = this.tone === null && this.waiting.length === 0;
        for (let i = 0; i < out.length; ++i) {
          const sample = idle ? 0 : this.next(currentFrame + i);
          out[i] = sample;
          if (sample !== 0) {
            this.clicks += this.run === 0 ? 1 : 0;
            this.run++;
          } else if (this.run > 0) {
            this.lengths.push(this.run);
            if (this.lengths.length > 1000) {
              this.lengths.shift();
            }
            this.run = 0;
          }
        }
        return true;
      }
    }
    registerProcessor('fendrak-speaker', Speaker);
  }

  const speaker = (() => {
    let audio = null;
    let node = null;
    let gain = null;
    let none = false;
    let muted = false;
    let volume = 100;
    let pausedNow = false;
    function setLevel() {
      if (gain) {
        gain.gain.value = muted ? 0 : volume / 100;
      }
      $('mute').textContent = muted ? 'Sound on' : 'Mute';
      $('mute').setAttribute('aria-pressed', String(muted));
      showState();
    }
    let clicksSent = 0;
    let firstClickSent = null;  // when the first click was handed over
    const status = $('sound');

    function unavailable(reason) {
      if (!none) {
        none = true;
        say(status, `Sound: ${reason}; the programs run silently.`);
      }
    }
    // While no tone plays the audio context is held (suspended), as a running one keeps the
    // audio thread busy; the speaker counts as on all the same.
    let held = false;
    let idleTimer = 0;
    // The context suspended by someone else (the browser, the system, a page control): the tones
    // meanwhile are dropped, not queued, and once it runs again the speaker goes on from the
    // present, as the window's does after a pause.
    let resumeAsked = false;
    let dropped = false;
    function resume() {
      resumeAsked = true;
      if (dropped) {
        dropped = false;
        node?.port.postMessage('stop');  // nothing of before the suspension is left to play
      }
      audio.resume().catch(() => {
        resumeAsked = false;
      });
    }
    function showState() {
      if (audio?.state === 'running') {
        resumeAsked = false;
        if (dropped) {
          dropped = false;
          node?.port.postMessage('stop');
        }
      }
      if (muted && !none) {
        say(status, 'Sound: muted.');
      } else if (!none && audio) {
        say(status, audio.state === 'running' || ((held || pausedNow) && node) ?
                        'Sound: on.' : 'Sound: off until the first key or click.');
      } else if (!none) {
        say(status, 'Sound: off until the first key or click.');
      }
    }
    function hold() {
      held = true;
      audio.suspend().catch(() => {});
    }
    // Audio may only start after a key or a click. Making the audio context can take the main
    // thread a tenth of a second, so it is made after the next picture, not in the key's
    // handler: the program's first picture comes first.
    let unlocking = false;
    function unlock() {
      if (none || unlocking) {
        return;
      }
      if (audio) {
        if (audio.state !== 'running' && !held && !pausedNow) {
          resume();
        }
        return;
      }
      unlocking = true;
      requestAnimationFrame(() => setTimeout(() => {
        unlocking = false;
        open();
      }, 0));
    }
    function open() {
      const AudioContextType = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextType || !window.AudioWorkletNode) {
        unavailable('this browser has no Web Audio');
        return;
      }
      try {
        audio = new AudioContextType();
      } catch (error) {
        unavailable(`no audio output (${error.message})`);
        return;
      }
      audio.onstatechange = showState;
      // A data: address, as a page opened from disk may load a worklet from nowhere else.
      const source = `(${speakerProcessor.toString()})();`;
      audio.audioWorklet.addModule(`data:text/javascript;base64,${btoa(source)}`)
          .then(() => {
            node = new AudioWorkletNode(audio, 'fendrak-speaker', {
              numberOfInputs: 0,
              outputChannelCount: [1],
            });
            gain = audio.createGain();
            setLevel();
            node.connect(gain).connect(audio.destination);
            // Recordings take the speaker before the volume, so that a muted page records its
            // sound too.
            if (recordingSound) {
              node.connect(recordingSound);
            }
            hold();
          })
          .then(showState, (error) => {
            node = null;
            unavailable(`the audio output failed (${error.message})`);
          });
    }
    let soundEnd = -1;  // where the last tone handed over ends, if it sounds (in cycles)
    let recordingSound = null;  // the speaker's samples as a stream, for recordings
    return {
      unlock,
      // The speaker as a media stream track, or null before the sound has started.
      recordingTrack() {
        if (!audio || none || !audio.createMediaStreamDestination) {
          return null;
        }
        if (!recordingSound) {
          recordingSound = audio.createMediaStreamDestination();
          if (node) {
            node.connect(recordingSound);
          }
        }
        return recordingSound.stream.getAudioTracks()[0] || null;
      },
      rate: () => (audio && !none ? audio.sampleRate : 0),
      // Tones from the module (four numbers each: first sample, start and end cycle, divisor),
      // with the program's sample clock now.
      tones(values, now) {
        if (!node) {
          return;  // not started yet: the tones pass in silence
        }
        if (held) {
          held = false;
          if (!pausedNow) {
            resume();
          }
        }
        if (audio.state !== 'running' && !resumeAsked && !pausedNow) {
          dropped = true;
          return;
        }
        const tones = Float64Array.from(values);  // out of the module's memory
        for (let i = 0; i < tones.length; i += 4) {
          const [start, end, divisor] = tones.subarray(i + 1, i + 4);
          const sounds = divisor >= 2;
          if (sounds && start !== soundEnd) {
            clicksSent++;
            firstClickSent ??= performance.now();
          }
          soundEnd = sounds ? end : -1;
        }
        // Held again 3 s after the last tone has played.
        const lastEnd = tones[tones.length - 2];
        const playing = Math.max(0, lastEnd / PIT_HZ - now / audio.sampleRate) * 1000;
        clearTimeout(idleTimer);
        idleTimer = setTimeout(hold, playing + 3000);
        node.port.postMessage({now, tones}, [tones.buffer]);
      },
      // A program starts (on a clock of its own), or is stopped by the page, its tones with it.
      restart() {
        soundEnd = -1;
        node?.port.postMessage('restart');
      },
      stop: () => node?.port.postMessage('stop'),
      // Sound off and on (Ctrl+F8), and its volume in percent.
      toggleMute() {
        muted = !muted;
        setLevel();
      },
      setVolume(percent) {
        volume = percent;
        setLevel();
      },
      get muted() { return muted; },
      // A paused program's tones stand still with it: the audio clock stops.
      setPaused(on) {
        pausedNow = on;
        if (audio && on) {
          audio.suspend().catch(() => {});
        } else if (audio && !held) {
          resume();
        }
      },
      context: () => audio,
      // The clicks handed to the audio node and those it has played, with their lengths.
      count() {
        const sent = {sent: clicksSent, firstSent: firstClickSent};
        if (!node) {
          return Promise.resolve({...sent, clicks: 0, lengths: [], rate: 0});
        }
        return new Promise((resolve) => {
          node.port.onmessage = (event) => resolve({...sent, rate: audio.sampleRate, ...event.data});
          node.port.postMessage('count');
        });
      },
    };
  })();

  // --- The programs' code -----------------------------------------------------------------------

  // The module uses WebAssembly's vector instructions, which browsers have had since 2021 (2023
  // on Apple's): one without them cannot compile it and is told so, as one without WebAssembly.
  // (The test: a function that makes a vector, i32.const 0 and i8x16.splat.)
  const VECTOR_TEST = [0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1,
                       6, 0, 65, 0, 253, 15, 11];
  const noWebAssembly = typeof WebAssembly !== 'object' ||
                        !WebAssembly.validate(new Uint8Array(VECTOR_TEST));

  // Loads the module once: fendrak.js, which compiles fendrak.wasm while it downloads. A page
  // opened from disk can fetch nothing, but it runs the scripts it names: there the WebAssembly
  // comes as a script too (fendrak.wasm.js) and goes to the module whole. After a failure the
  // next program chosen tries again.
  const fromDisk = location.protocol === 'file:';
  const moduleMessages = [];  // what the module's loader had to say (a failed fetch, say)
  function loadModule() {
    if (module) {
      return Promise.resolve(module);
    }
    if (!loading) {
      const scripts = [];
      const load = (source) => new Promise((resolve, reject) => {
        const script = document.createElement('script');
        scripts.push(script);
        script.src = source;
        script.onload = resolve;
        script.onerror = () => reject(new Error(`${source} did not load`));
        document.head.append(script);
      });
      loading = Promise.all([load('fendrak.js'), fromDisk ? load('fendrak.wasm.js') : null])
          .then(() => {
            if (typeof window.FendrakModule !== 'function') {
              throw new Error('fendrak.js holds no programs');
            }
            const settings = {page: pageSide, printErr: (text) => keep(moduleMessages, text)};
            if (fromDisk) {
              settings.wasmBinary = Uint8Array.from(atob(window.fendrakWasm || ''),
                                                    (letter) => letter.charCodeAt(0));
              delete window.fendrakWasm;
            }
            // The module's own reason (an abort, with a hint for its developers) says less to
            // the page's users than which file failed.
            const file = fromDisk ? 'fendrak.wasm.js' : 'fendrak.wasm';
            return window.FendrakModule(settings).catch(() => {
              throw new Error(`${file} did not load`);
            });
          })
          .then((loaded) => {
            module = loaded;
            screen.attach({
              output: (width, height, index) => loaded._fendrak_output(width, height, index),
              wake: step,
              place: (...picture) => {
                const at = loaded._fendrak_picture_box(...picture) >> 2;
                return Array.from(loaded.HEAP32.subarray(at, at + 6));
              },
              memory: () => loaded.HEAPU8.buffer,
            });
            return loaded;
          })
          .catch((error) => {
            loading = null;
            scripts.forEach((script) => script.remove());
            throw error instanceof Error ? error : new Error(String(error));
          });
    }
    return loading;
  }

  // --- The program's loop ----------------------------------------------------------------------

  // The module steps the program a round at a time (fendrak_step): from the browser's display
  // frames while a round is due within a frame, from a timer when it is due later, and at once
  // after a key. A hidden page has no frames: there a tenth of a second stands in for one.
  const FRAME_MS = 20;
  const HIDDEN_FRAME_MS = 100;
  const ENDED = -2;  // fendrak_next once the program has ended
  let loop = null;   // while a program runs: {resolve, frame, timer}
  let closing = false;

  // Calls the module with strings (each under 64 bytes in UTF-8) on its stack, as C strings.
  function withStrings(loaded, strings, call) {
    const stack = loaded.stackSave();
    const at = loaded.stackAlloc(64 * strings.length);
    strings.forEach((text, i) => loaded.stringToUTF8(text, at + 64 * i, 64));
    try {
      return call(...strings.map((text, i) => at + 64 * i));
    } finally {
      loaded.stackRestore(stack);
    }
  }

  function runProgram(loaded, name, answer) {
    const started = withStrings(loaded, [name, answer], (n, a) => loaded._fendrak_start(n, a));
    if (started !== 0) {
      return Promise.resolve(started);
    }
    return new Promise((resolve) => {
      loop = {resolve, frame: 0, timer: 0};
      step();
    });
  }

  function step() {
    if (!loop) {
      return;
    }
    cancelAnimationFrame(loop.frame);
    clearTimeout(loop.timer);
    loop.frame = loop.timer = 0;
    if (closing) {
      module._fendrak_stop();
    } else if (paused) {
      return;  // going on steps again
    } else {
      module._fendrak_step();
    }
    const next = module._fendrak_next();
    if (next === ENDED) {
      const {resolve} = loop;
      loop = null;
      resolve(module._fendrak_status());
    } else if (next >= 0 && next <= FRAME_MS) {
      loop.frame = requestAnimationFrame(step);
      loop.timer = setTimeout(step, HIDDEN_FRAME_MS);
    } else if (next > FRAME_MS) {
      // Whole milliseconds, rounded up: a timer a fraction early would find nothing due and
      // leave the round to the next frame.
      loop.timer = setTimeout(step, Math.ceil(next));
    }
  }

  // --- Running a program ------------------------------------------------------------------------

  let pushed = false;      // the running program has a history entry of its own
  let startNext = null;    // a program the address named while another one ran

  // Starts a program; chosen is the time of the click or key that chose it. A program chosen in
  // the page gets a history entry, so that the browser's (or the phone's) back returns to the
  // list; one that a link named has the entry already.
  async function start(name, chosen, fromLink = false) {
    if (mode !== 'list') {
      return;
    }
    if (!fromLink && !embedded) {
      history.pushState(null, '', `#${name}`);
      pushed = true;
    }
    speaker.unlock();
    if (noWebAssembly) {
      problem(noWebAssemblyText);
      return;
    }
    mode = 'starting';
    const started = chosen ?? performance.now();
    let loaded;
    try {
      loaded = await loadModule();
    } catch (error) {
      mode = 'list';
      if (pushed) {
        pushed = false;
        history.back();
      }
      problem(`The programs' code could not be loaded (${error.message}). Choose a program to ` +
              'try again.');
      return;
    }
    problem('');
    mode = 'running';
    program = name;
    closing = false;
    // A link #saverpick&saver=N (N from 1 to 4) starts that saver with its question answered.
    const saver = fromLink ? parseHash(location.hash).options.saver : undefined;
    const answer = name === 'saverpick' && /^[1-4]$/.test(saver ?? '') ? `${saver}\r` : '';
    saverRuns = answer !== '';
    document.title = `${name} - ${pageTitle}`;
    run = {program: name, start: started, firstPicture: null, firstFrame: null};
    keep(timings.starts, run);
    screen.clear();  // not the last program's picture until the first of this one
    list.hidden = true;
    canvas.hidden = false;
    screen.layout();
    canvas.focus();
    $('close').hidden = false;
    $('pause').hidden = false;
    touch.showRow(name);
    say($('now'), `${name} runs.`);
    speaker.restart();
    let status;
    try {
      status = await runProgram(loaded, name, answer);
    } catch (error) {
      problem(`${name} broke down (${error}).`);
      status = RUN_STOPPED_BY_PAGE;
      loop = null;
    }
    setPaused(false);
    if (status === RUN_STOPPED_BY_PAGE) {
      speaker.stop();  // its tones end with it; a program that ended has played its own out
    }
    if (status > 0) {
      mode = 'stopped';
      const message = loaded.UTF8ToString(loaded._fendrak_message());
      say($('now'), `${name} stopped with an error; a key returns to the list.`);
      say($('message'), message);
    } else {
      if (status < RUN_STOPPED_BY_PAGE) {
        problem(`This edition has no program ${name}.`);
      }
      showList();
    }
  }

  function showList() {
    if (recorder) {
      recorder.stop();  // what was recorded of the program is downloaded
    }
    mode = 'list';
    run = null;
    canvas.hidden = true;
    list.hidden = false;
    $('close').hidden = true;
    $('pause').hidden = true;
    touch.showRow(null);
    document.title = pageTitle;
    // The program's history entry goes; a link's address becomes the list's.
    if (!embedded && parseHash(location.hash).program) {
      if (pushed) {
        history.back();
      } else {
        history.replaceState(null, '', location.pathname + location.search);
      }
    }
    pushed = false;
    say($('message'), '');
    say($('now'), 'No program runs.');
    const button = buttons.find((b) => b.dataset.program === program) || buttons[0];
    button.focus();
    if (startNext) {
      const next = startNext;
      startNext = null;
      start(next, performance.now(), true);
    }
  }

  // The address changed: by the back gesture, forward, or a link within the page.
  window.addEventListener('hashchange', () => {
    const named = parseHash(location.hash).program;
    if ((mode === 'running' || mode === 'stopped') && named !== program) {
      pushed = false;  // its entry is gone already
      startNext = named;
      close();
    } else if (mode === 'list' && named) {
      start(named, performance.now(), true);
    }
  });

  function setPaused(on) {
    if (on === paused || (on && mode !== 'running')) {
      return;
    }
    paused = on;
    module?._fendrak_pause(on ? 1 : 0);
    speaker.setPaused(on);
    $('pause').textContent = on ? 'Go on' : 'Pause';
    $('pause').setAttribute('aria-pressed', String(on));
    if (mode === 'running') {
      say($('now'), on ? `${program} is paused.` : `${program} runs.`);
    }
    if (!on) {
      step();
    }
  }

  function close() {
    if (mode === 'running') {
      closing = true;
      step();
    } else if (mode === 'stopped') {
      showList();
    }
  }

  // --- Keys -------------------------------------------------------------------------------------

  // The modifier bits of a keyboard event (hosts/web/web_keys.h).
  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.metaKey ? 8 : 0) | (event.getModifierState('AltGraph') ? 16 : 0);
  }

  // Asks the module what the key is, and hands a stroke to the running program.
  function classify(keyName, code, modifierBits) {
    return withStrings(module, [keyName, code],
                       (key, keyCode) => module._fendrak_key(key, keyCode, modifierBits));
  }

  function listKey(event) {
    if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      toggleFullScreen();
      return;
    }
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const index = buttons.indexOf(document.activeElement);
      const step = event.key === 'ArrowDown' ? 1 : buttons.length - 1;
      buttons[index < 0 ? 0 : (index + step) % buttons.length].focus();
    } else if (event.key === 'Enter' && buttons.indexOf(document.activeElement) < 0) {
      event.preventDefault();
      start(buttons[0].dataset.program, event.timeStamp);
    }
  }

  document.addEventListener('keydown', (event) => {
    speaker.unlock();
    if (event.target === $('volume') || event.target === $('scaling')) {
      return;  // the page's own controls keep their keys
    }
    if (mode === 'list') {
      listKey(event);
      return;
    }
    if (event.isComposing) {
      return;
    }
    if (press({key: event.key, code: event.code, modifiers: modifiers(event),
               repeat: event.repeat, time: event.timeStamp}) !== KEY_NONE) {
      event.preventDefault();
      passedKeys.add(event.code);
    }
  });

  // A key for the running program, from the keyboard, the key row or the phone's keyboard:
  // {key, code, modifiers} as a keydown event gives them. Returns what the key was (KEY_NONE:
  // the browser's).
  function press({key, code, modifiers: bits, repeat = false, time = performance.now()}) {
    speaker.unlock();
    if (!module || (mode !== 'running' && mode !== 'stopped')) {
      return KEY_NONE;
    }
    const action = classify(key, code, bits);
    switch (action) {
      case KEY_STROKE:
        if (mode === 'stopped') {
          showList();
        } else if (!paused) {
          keyTime = time;
          saverRuns ||= program === 'saverpick' && (code === 'Enter' || code === 'NumpadEnter');
          step();  // the program sees the key at once
        }
        break;
      case KEY_FULL_SCREEN:
        if (!repeat) {
          toggleFullScreen();
        }
        break;
      case KEY_SCREENSHOT:
        if (!repeat) {
          screenshot();
        }
        break;
      case KEY_MUTE:
        if (!repeat) {
          speaker.toggleMute();
        }
        break;
      case KEY_PAUSE:
        if (!repeat) {
          setPaused(!paused);
        }
        break;
      case KEY_RECORD:
        if (!repeat) {
          toggleRecording();
        }
        break;
      default:
        break;  // the browser's, or a modifier alone (nothing for the program, nor the menus)
    }
    return action;
  }
  document.addEventListener('keyup', (event) => {
    if (passedKeys.delete(event.code) || (mode !== 'list' && event.key === 'Alt')) {
      event.preventDefault();
    }
  });
  document.addEventListener('pointerdown', () => speaker.unlock(), true);

  // --- Full screen and screenshots --------------------------------------------------------------

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (player.requestFullscreen) {
      player.requestFullscreen().catch((error) => problem(`Full screen: ${error.message}`));
    }
  }

  const shotNumbers = {};
  // Numbers go on from the last screenshot (or recording) of the program in this browser, from
  // 0001.
  function nextShotNumber(name, kind = 'screenshots') {
    const storageKey = `fendrak-${kind}-${name}`;
    name = `${kind}-${name}`;
    let number = (shotNumbers[name] || 0) + 1;
    try {
      number = Math.max(number, Number(localStorage.getItem(storageKey) || 0) + 1);
      localStorage.setItem(storageKey, String(number));
    } catch (error) {
      // no storage (a private window): count in this page only
    }
    shotNumbers[name] = number;
    return ((number - 1) % 9999) + 1;
  }

  // The canvas holds the picture at its native size, so it is saved as it is.
  function screenshot() {
    if (canvas.hidden || !program) {
      return;
    }
    const name = `${program}-${String(nextShotNumber(program)).padStart(4, '0')}.png`;
    screen.native().toBlob((blob) => {
      if (!blob) {
        problem('Screenshot: the picture could not be made.');
        return;
      }
      download(blob, name);
    }, 'image/png');
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // Ctrl+F7 and the record button: the canvas and the speaker through the browser's
  // MediaRecorder, downloaded as <program>-NNNN.webm when stopped.
  function toggleRecording() {
    if (recorder) {
      recorder.stop();
      return;
    }
    if (canvas.hidden || !program || !window.MediaRecorder || !canvas.captureStream) {
      problem('Recording: this browser cannot record the picture.');
      return;
    }
    const stream = canvas.captureStream(70);
    const sound = speaker.recordingTrack();
    if (sound) {
      stream.addTrack(sound);
    }
    const type = ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm']
        .find((t) => MediaRecorder.isTypeSupported(t));
    const name = `${program}-${String(nextShotNumber(program, 'recordings')).padStart(4, '0')}.webm`;
    const chunks = [];
    recorder = new MediaRecorder(stream, type ? {mimeType: type} : {});
    recorder.ondataavailable = (event) => chunks.push(event.data);
    recorder.onstop = () => {
      recorder = null;
      $('record').textContent = 'Record';
      stream.getVideoTracks().forEach((track) => track.stop());
      download(new Blob(chunks, {type: 'video/webm'}), name);
    };
    recorder.start(1000);
    $('record').textContent = 'Stop recording';
  }

  // --- Start ------------------------------------------------------------------------------------

  const noWebAssemblyText =
      'This browser cannot run WebAssembly with vector instructions, which the programs are made ' +
      'of, so they cannot start here.';
  for (const button of buttons) {
    button.addEventListener('click', (event) => start(button.dataset.program, event.timeStamp));
  }
  $('full-screen').addEventListener('click', toggleFullScreen);
  $('record').addEventListener('click', toggleRecording);
  $('close').addEventListener('click', close);
  $('pause').addEventListener('click', () => setPaused(!paused));
  $('mute').addEventListener('click', () => speaker.toggleMute());
  $('volume').addEventListener('input', (event) => speaker.setVolume(Number(event.target.value)));
  $('scaling').addEventListener('change', (event) => {
    screen.setMode(event.target.value);
    try {
      localStorage.setItem('fendrak-scaling', event.target.value);
    } catch (error) {
      // no storage: this page only
    }
  });
  try {
    const scaling = options.scale || localStorage.getItem('fendrak-scaling');
    if (scaling && screen.modes.includes(scaling)) {
      screen.setMode(scaling);
      $('scaling').value = scaling;
    }
  } catch (error) {
    // no storage
  }
  $('scaling').parentElement.hidden = screen.kind === 'native';
  const keyTable = JSON.parse($('key-table').textContent);
  const touch = window.fendrakTouch({
    table: keyTable, row: $('key-row'), typing: $('typing'), keyboardButton: $('keyboard'),
    canvas, press, program: () => ({name: mode === 'running' ? program : null, saverRuns}),
  });
  if (embedded && linked.program) {
    // Only the linked program's entry, to start it again after its end.
    for (const button of buttons) {
      button.closest('li').hidden = button.dataset.program !== linked.program;
    }
  }
  buttons[0].focus();
  if (noWebAssembly) {
    problem(noWebAssemblyText);
  } else if (linked.program) {
    start(linked.program, 0, true);
  } else {
    // After the first picture of the page, so that loading does not hold it up.
    requestAnimationFrame(() => setTimeout(() => loadModule().catch((error) => {
      problem(`The programs' code could not be loaded (${error.message}). Choose a program ` +
              'to try again.');
    }), 0));
  }

  // For the checks and measurements in tests/web and bench/.
  window.fendrakPage = {
    get ready() { return module !== null; },
    get mode() { return mode; },
    get program() { return program; },
    get paused() { return paused; },
    get scaling() { return screen.kind === 'native' ? 'css' : screen.mode; },
    // The picture's box in the canvas, [x, y, width, height] in device pixels.
    get pictureBox() { return screen.box; },
    renderer: screen.kind,
    options,
    // The native picture, as the screenshot takes it.
    picture: () => screen.native(),
    timings,
    timingsKept: TIMINGS_KEPT,
    moduleMessages,
    speakerCount: () => speaker.count(),
    // The audio context suspended and resumed as the browser or the system may do it.
    suspendAudio: () => speaker.context()?.suspend(),
    resumeAudio: () => speaker.context()?.resume(),
  };
})();
