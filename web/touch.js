// Keys by touch: a row of the running program's keys (from its key table, which the build puts
// into the page), an input that opens the phone's own keyboard and hands on what is typed, and
// the gestures that come naturally on the picture. Each key goes the way a keyboard's would:
// press({key, code, modifiers}) takes what a keydown event carries.
'use strict';
window.fendrakTouch = ({table, row, typing, keyboardButton, canvas, press, program}) => {
  // The key names of the key tables as a keyboard event gives them.
  const NAMED = {
    Enter: 'Enter', Esc: 'Escape', Backspace: 'Backspace', Tab: 'Tab', Up: 'ArrowUp',
    Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home', End: 'End',
    PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete',
  };
  function eventOf(label) {
    if (label === 'Space') {
      return {key: ' ', code: 'Space', modifiers: 0};
    }
    if (NAMED[label]) {
      return {key: NAMED[label], code: NAMED[label], modifiers: 0};
    }
    if (/^F([1-9]|1[0-2])$/.test(label)) {
      return {key: label, code: label, modifiers: 0};
    }
    const shifted = label !== label.toLowerCase();
    return {key: label, code: '', modifiers: shifted ? 1 : 0};
  }
  const typeKey = (label) => press(eventOf(label));

  // What a gesture on the picture gives, by program: a swipe to the left turns to the next page,
  // to the right back; a tap ends a running saver, and at saverpick's prompt opens the keyboard
  // for the answer.
  const GESTURES = {
    promo: {left: 'PgDn', right: 'PgUp'},
    promofest: {left: 'PgDn', right: 'PgUp'},
    wirebox: {left: 'z', right: 'Z'},
    saverpick: {tap: () => (program().saverRuns ? typeKey('Space') : openKeyboard())},
  };

  let touched = false;
  function useTouch() {
    if (!touched) {
      touched = true;
      document.body.classList.add('touch');
      showRow(program().name);
    }
  }
  document.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') {
      useTouch();
    }
  }, true);
  if (window.matchMedia && matchMedia('(hover: none) and (pointer: coarse)').matches) {
    useTouch();
  }

  // The mouse events that follow a pressed key are the key's: they must not land on what the key
  // brought up under the finger (the list, when the key ended the program), neither the
  // mousedown, which would move the focus to the button there, nor the click. Those the browser
  // never sends are forgotten at the next press.
  let swallow = null;
  function forgetClick() {
    if (swallow) {
      document.removeEventListener('mousedown', swallow, true);
      document.removeEventListener('click', swallow, true);
      swallow = null;
    }
  }
  function swallowClick() {
    forgetClick();
    swallow = (event) => {
      event.stopPropagation();
      event.preventDefault();
      if (event.type === 'click') {
        forgetClick();
      }
    };
    document.addEventListener('mousedown', swallow, true);
    document.addEventListener('click', swallow, true);
  }
  document.addEventListener('pointerdown', forgetClick, true);

  function showRow(name) {
    row.replaceChildren();
    const keys = (name && table[name]) || [];
    for (const label of keys) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.dataset.key = label;
      // A key acts when it is pressed, as a keyboard's does, and keeps the focus where it is (on
      // the phone's keyboard, if it is open); a click without a pointer is Enter or Space on the
      // focused button.
      button.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        swallowClick();
        typeKey(label);
      });
      button.addEventListener('click', (event) => {
        if (event.detail === 0) {
          typeKey(label);
        }
      });
      row.append(button);
    }
    row.hidden = !touched || keys.length === 0;
    keyboardButton.hidden = !touched || !name;
  }

  // The phone's keyboard: typed characters go on one by one, Enter and Backspace as keys.
  function openKeyboard() {
    typing.value = '';
    typing.focus();
  }
  keyboardButton.addEventListener('pointerdown', (event) => event.preventDefault());
  keyboardButton.addEventListener('click', () => {
    if (document.activeElement === typing) {
      typing.blur();
    } else {
      openKeyboard();
    }
  });
  function typeText(text) {
    for (const character of text) {
      if (character === '\n') {
        typeKey('Enter');
      } else {
        press({key: character, code: '', modifiers: 0});
      }
    }
  }
  typing.addEventListener('beforeinput', (event) => {
    if (event.inputType === 'insertCompositionText') {
      return;  // handed on whole when the composition ends
    }
    event.preventDefault();
    if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      typeKey('Enter');
    } else if (event.inputType.startsWith('delete') && event.inputType.endsWith('Backward')) {
      typeKey('Backspace');
    } else if (event.inputType.startsWith('insert') && event.data) {
      typeText(event.data);
    }
  });
  typing.addEventListener('compositionend', (event) => {
    typeText(event.data || '');
    typing.value = '';
  });

  // Gestures on the picture.
  let down = null;
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') {
      down = {x: event.clientX, y: event.clientY, time: event.timeStamp};
    }
  });
  canvas.addEventListener('pointercancel', () => down = null);
  canvas.addEventListener('pointerup', (event) => {
    if (!down) {
      return;
    }
    const dx = event.clientX - down.x;
    const dy = event.clientY - down.y;
    const quick = event.timeStamp - down.time < 800;
    down = null;
    const gestures = GESTURES[program().name] || {};
    let gesture = null;
    if (quick && Math.abs(dx) >= 40 && Math.abs(dx) > 2 * Math.abs(dy)) {
      gesture = dx < 0 ? gestures.left : gestures.right;
    } else if (quick && Math.hypot(dx, dy) < 12) {
      gesture = gestures.tap;
    }
    if (gesture) {
      swallowClick();
    }
    if (typeof gesture === 'function') {
      gesture();
    } else if (gesture) {
      typeKey(gesture);
    }
  });

  return {
    // The running program changed (null: none runs).
    showRow,
    get touched() { return touched; },
  };
};
