// The page around the programs: the list, the canvas the running program draws on, its keys, its
// speaker, full screen and screenshots. The programs themselves are the module fendrak.js (C++
// compiled to WebAssembly, which it holds inside), loaded in the background once the page shows;
// hosts/web/ is its side of the calls below.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const stage = $('stage');
  const list = $('list');
  const canvas = $('canvas');
  // Desynchronized: the canvas goes to the screen without waiting for the page's next frame,
  // which also halves what each new picture costs the browser.
  const context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  const buttons = [...document.querySelectorAll('#programs button')];

  // fendrak_key's answers (hosts/web/web_keys.h, WebKeyAction) and fendrak_run's own codes
  // (hosts/web/web_main.cpp).
  const KEY_NONE = 0, KEY_STROKE = 1, KEY_FULL_SCREEN = 2, KEY_SCREENSHOT = 3;
  const RUN_STOPPED_BY_PAGE = -1;

  // list: the list shows; starting: a program's code is loading; running: a program runs;
  // stopped: a program stopped with an error and its message stays until a key.
  let mode = 'list';
  let program = null;
  let module = null;
  let loading = null;
  const passedKeys = new Set();  // keys whose keydown went to the program: their keyup does too
  // For measurements: when each program started and first drew, and how long keys took to a
  // changed picture (to the canvas, and to the frame that shows it).
  const timings = {starts: [], keyLatencies: [], keyFrames: []};
  let run = null;      // the timing record of the running program
  let keyTime = null;  // when the last key for the program came, until the picture changes

  function say(element, text) {
    element.textContent = text;
    element.hidden = !text;
  }
  const problem = (text) => say($('problem'), text);

  // --- The calls the module makes (hosts/web/web_page.h) --------------------------------------

  let waiting = null;  // the program's wait: {resolve, timer, frame, wakeOnKey}
  let closing = false;
  let image = null;    // the canvas's pixels as an ImageData over the module's memory
  let imagePointer = 0;

  function endWait(value) {
    if (waiting) {
      const {resolve, timer, frame} = waiting;
      clearTimeout(timer);
      cancelAnimationFrame(frame);
      waiting = null;
      resolve(value);
    }
  }

  const pageSide = {
    // Until the time, a key (if wakeOnKey) or, with toFrame, the next display frame (or a
    // tenth of a second, where a hidden page has no frames).
    wait(ms, wakeOnKey, toFrame) {
      if (closing) {
        return Promise.resolve(1);
      }
      return new Promise((resolve) => {
        const timeout = toFrame ? 100 : ms;
        waiting = {
          resolve,
          wakeOnKey,
          timer: timeout >= 0 ? setTimeout(() => endWait(0), timeout) : 0,
          frame: toFrame ? requestAnimationFrame(() => endWait(0)) : 0,
        };
      });
    },
    show(buffer, pointer, width, height, x, y, w, h) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      if (!image || image.data.buffer !== buffer || imagePointer !== pointer ||
          image.width !== width || image.height !== height) {
        image = new ImageData(new Uint8ClampedArray(buffer, pointer, width * height * 4), width,
                              height);
        imagePointer = pointer;
      }
      context.putImageData(image, 0, 0, x, y, w, h);
      const now = performance.now();
      if (run && run.firstPicture === null) {
        const shown = run;
        shown.firstPicture = now;
        requestAnimationFrame(() => shown.firstFrame = performance.now());
      }
      if (keyTime !== null) {
        const since = keyTime;
        timings.keyLatencies.push(now - since);
        requestAnimationFrame(() => timings.keyFrames.push(performance.now() - since));
        keyTime = null;
      }
    },
    audioRate: () => speaker.rate(),
    audioPlay: (samples) => speaker.play(samples),
  };

  // --- The speaker ------------------------------------------------------------------------------

  // Runs in the audio thread (its source is handed to the worklet as text): plays the samples
  // the module hands over in order, and counts the clicks it plays, a click being a run of
  // sound between silences. When more is queued than the lead (the audio clock ran slower than
  // the page's, or the page was late), silence is left out until it fits: never sound, so every
  // click stays whole.
  function speakerProcessor() {
    class Speaker extends AudioWorkletProcessor {
      constructor(options) {
        super();
        this.keep = options.processorOptions.keep;
        this.chunks = [];
        this.first = 0;
        this.queued = 0;
        this.clicks = 0;
        this.run = 0;
        this.lengths = [];
        this.port.onmessage = (event) => {
          if (event.data === 'count') {
            this.port.postMessage({clicks: this.clicks, lengths: this.lengths.slice()});
            return;
          }
          this.chunks.push(event.data);
          this.queued += event.data.length;
        };
      }
      take() {
        const chunk = this.chunks[0];
        const sample = chunk[this.first++];
        this.queued--;
        if (this.first === chunk.length) {
          this.chunks.shift();
          this.first = 0;
        }
        return sample;
      }
      process(inputs, outputs) {
        const out = outputs[0][0];
        if (this.run === 0) {
          while (this.queued > this.keep && this.chunks[0][this.first] === 0) {
            this.take();
          }
        }
        for (let i = 0; i < out.length; ++i) {
          const sample = this.queued > 0 ? this.take() : 0;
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
    let none = false;
    let clicksSent = 0;
    let firstClickSent = null;  // when the first click was handed over
    let sounding = false;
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
    function showState() {
      if (!none) {
        say(status, audio.state === 'running' || (held && node) ?
                        'Sound: on.' : 'Sound: off until the first key or click.');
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
        if (audio.state === 'suspended' && !held) {
          audio.resume().catch(() => {});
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
              processorOptions: {keep: Math.round(audio.sampleRate * 0.07)},  // the lead and 20 ms
            });
            node.connect(audio.destination);
            hold();
          })
          .then(showState, (error) => {
            node = null;
            unavailable(`the audio output failed (${error.message})`);
          });
    }
    return {
      unlock,
      rate: () => (audio && !none ? audio.sampleRate : 0),
      play(samples) {
        if (!node) {
          return;  // not started yet: the tones pass in silence
        }
        if (held) {
          held = false;
          audio.resume().catch(() => {});
        }
        clearTimeout(idleTimer);
        idleTimer = setTimeout(hold, 3000);
        const data = new Float32Array(samples.length);
        for (let i = 0; i < samples.length; ++i) {
          data[i] = samples[i] / 32768;
          const sound = samples[i] !== 0;
          if (sound && !sounding) {
            clicksSent++;
            firstClickSent ??= performance.now();
          }
          sounding = sound;
        }
        node.port.postMessage(data, [data.buffer]);
      },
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

  const noWebAssembly = typeof WebAssembly !== 'object';

  // Loads fendrak.js once; after a failure the next program chosen tries again.
  function loadModule() {
    if (module) {
      return Promise.resolve(module);
    }
    if (!loading) {
      const script = document.createElement('script');
      loading = new Promise((resolve, reject) => {
        script.src = 'fendrak.js';
        script.onload = () => {
          if (typeof window.FendrakModule !== 'function') {
            reject(new Error('fendrak.js holds no programs'));
            return;
          }
          window.FendrakModule({page: pageSide}).then((loaded) => {
            module = loaded;
            resolve(loaded);
          }, (error) => reject(error instanceof Error ? error : new Error(String(error))));
        };
        script.onerror = () => reject(new Error('fendrak.js did not load'));
        document.head.append(script);
      }).catch((error) => {
        loading = null;
        script.remove();
        throw error;
      });
    }
    return loading;
  }

  // --- Running a program ------------------------------------------------------------------------

  // Starts a program; chosen is the time of the click or key that chose it.
  async function start(name, chosen) {
    if (mode !== 'list') {
      return;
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
      problem(`The programs' code could not be loaded (${error.message}). Choose a program to ` +
              'try again.');
      return;
    }
    problem('');
    mode = 'running';
    program = name;
    closing = false;
    run = {program: name, start: started, firstPicture: null, firstFrame: null};
    timings.starts.push(run);
    context.fillStyle = '#000';  // not the last program's picture until the first of this one
    context.fillRect(0, 0, canvas.width, canvas.height);
    list.hidden = true;
    canvas.hidden = false;
    canvas.focus();
    $('close').hidden = false;
    say($('now'), `${name} runs.`);
    let status;
    try {
      status = await loaded.ccall('fendrak_run', 'number', ['string'], [name], {async: true});
    } catch (error) {
      problem(`${name} broke down (${error}).`);
      status = RUN_STOPPED_BY_PAGE;
    }
    waiting = null;
    if (status > 0) {
      mode = 'stopped';
      const message = loaded.ccall('fendrak_message', 'string', [], []);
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
    mode = 'list';
    run = null;
    canvas.hidden = true;
    list.hidden = false;
    $('close').hidden = true;
    say($('message'), '');
    say($('now'), 'No program runs.');
    const button = buttons.find((b) => b.dataset.program === program) || buttons[0];
    button.focus();
  }

  function close() {
    if (mode === 'running') {
      closing = true;
      endWait(1);
    } else if (mode === 'stopped') {
      showList();
    }
  }

  // --- Keys -------------------------------------------------------------------------------------

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.metaKey ? 8 : 0) | (event.getModifierState('AltGraph') ? 16 : 0);
  }

  // Asks the module what the key is, and hands a stroke to the running program. The strings go
  // through the module's stack directly (not ccall, which would wait for the paused program).
  function classify(event) {
    const stack = module.stackSave();
    const key = module.stackAlloc(128);
    module.stringToUTF8(event.key, key, 64);
    module.stringToUTF8(event.code, key + 64, 64);
    try {
      return module._fendrak_key(key, key + 64, modifiers(event));
    } finally {
      module.stackRestore(stack);
    }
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
    if (mode === 'list') {
      listKey(event);
      return;
    }
    if (!module || mode === 'starting' || event.isComposing) {
      return;
    }
    switch (classify(event)) {
      case KEY_STROKE:
        event.preventDefault();
        passedKeys.add(event.code);
        if (mode === 'stopped') {
          showList();
        } else {
          keyTime = event.timeStamp;
          if (waiting && waiting.wakeOnKey) {
            endWait(0);
          }
        }
        break;
      case KEY_FULL_SCREEN:
        event.preventDefault();
        if (!event.repeat) {
          toggleFullScreen();
        }
        break;
      case KEY_SCREENSHOT:
        event.preventDefault();
        if (!event.repeat) {
          screenshot();
        }
        break;
      case KEY_NONE:
        break;  // the browser's
      default:
        event.preventDefault();  // a modifier alone: nothing for the program, nor the menus
    }
  });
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
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch((error) => problem(`Full screen: ${error.message}`));
    }
  }

  const shotNumbers = {};
  // Numbers go on from the last screenshot of the program in this browser, from 0001.
  function nextShotNumber(name) {
    const storageKey = `fendrak-screenshots-${name}`;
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
    canvas.toBlob((blob) => {
      if (!blob) {
        problem('Screenshot: the picture could not be made.');
        return;
      }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, 'image/png');
  }

  // --- Start ------------------------------------------------------------------------------------

  const noWebAssemblyText =
      'This browser cannot run WebAssembly, which the programs are made of, so they cannot start ' +
      'here.';
  for (const button of buttons) {
    button.addEventListener('click', (event) => start(button.dataset.program, event.timeStamp));
  }
  $('full-screen').addEventListener('click', toggleFullScreen);
  $('close').addEventListener('click', close);
  buttons[0].focus();
  if (noWebAssembly) {
    problem(noWebAssemblyText);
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
    timings,
    speakerCount: () => speaker.count(),
  };
})();
