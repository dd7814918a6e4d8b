// The canvas that shows the running program's picture, scaled as the window scales it: sharp (area
// weights on each axis, so that a one-pixel line keeps its weight wherever it lies), integer
// (whole-number factors, or whole rows made 4:3 across) or nearest, at the canvas's size in device
// pixels. The scaling runs on the GPU (WebGL 2) where the browser has a real one, and otherwise in
// the module, with the window's scaler, which scales only what changed (a GPU in software costs
// ten times the CPU); either way the module tells, by the window's own rule, where the picture
// goes in the canvas and how each axis is taken. A page opened with #...&scale=css gets the
// picture at its native size, scaled by the browser's nearest neighbour; renderer=gpu or
// renderer=software chooses the way.
'use strict';
window.fendrakScreen = (canvas, stage, {useGpu = true, renderer = 'auto'} = {}) => {
  const MODES = ['sharp', 'integer', 'nearest'];
  let mode = 'sharp';
  let pictureWidth = 720;
  let pictureHeight = 400;
  let pixels = null;  // the native picture, RGBA, as the module holds it
  let pixelsAt = 0;  // where in the module's memory

  const VERTEX = `#version 300 es
in vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;
  // Each device pixel of the box spans [d, d + 1) x in / out picture pixels on each axis and
  // takes every picture pixel by the part of that span it covers (area weights), or on an axis
  // taken by nearest neighbour the picture pixel under its centre, whole.
  const FRAGMENT = `#version 300 es
precision highp float;
precision highp int;
uniform highp sampler2D picture;
uniform vec2 pictureSize;
uniform vec2 outputSize;
uniform vec2 origin;
uniform bvec2 nearest;
out vec4 color;
void main() {
  vec2 d = vec2(floor(gl_FragCoord.x) - origin.x,
                outputSize.y - 1.0 - (floor(gl_FragCoord.y) - origin.y));
  vec2 scale = pictureSize / outputSize;
  vec2 lo = d * scale;
  vec2 hi = (d + 1.0) * scale;
  vec2 centre = floor((d + 0.5) * scale);
  lo = mix(lo, centre, nearest);
  hi = mix(hi, centre + 1.0, nearest);
  ivec2 first = ivec2(floor(lo));
  ivec2 last = min(ivec2(ceil(hi)) - 1, ivec2(pictureSize) - 1);
  vec3 sum = vec3(0.0);
  for (int y = first.y; y <= last.y; ++y) {
    float wy = min(hi.y, float(y + 1)) - max(lo.y, float(y));
    vec3 row = vec3(0.0);
    for (int x = first.x; x <= last.x; ++x) {
      float wx = min(hi.x, float(x + 1)) - max(lo.x, float(x));
      row += wx * texelFetch(picture, ivec2(x, y), 0).rgb;
    }
    sum += wy * row;
  }
  color = vec4(sum / ((hi.x - lo.x) * (hi.y - lo.y)), 1.0);
}`;

  // Whether WebGL 2 runs on real hardware here (a scratch canvas asks: a canvas with a WebGL
  // context can have no other).
  function hardwareGl() {
    const gl = document.createElement('canvas').getContext('webgl2');
    if (!gl) {
      return false;
    }
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return !/swiftshader|llvmpipe|softpipe|software|basic render/i.test(name);
  }

  function openGl() {
    const gl = canvas.getContext('webgl2', {alpha: false, antialias: false, depth: false,
                                            stencil: false, desynchronized: true,
                                            preserveDrawingBuffer: false});
    if (!gl) {
      return null;
    }
    const program = gl.createProgram();
    for (const [kind, source] of [[gl.VERTEX_SHADER, VERTEX], [gl.FRAGMENT_SHADER, FRAGMENT]]) {
      const shader = gl.createShader(kind);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      gl.attachShader(program, shader);
    }
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
      return null;
    }
    gl.useProgram(program);
    const corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    const corner = gl.getAttribLocation(program, 'corner');
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    for (const parameter of [gl.TEXTURE_MIN_FILTER, gl.TEXTURE_MAG_FILTER]) {
      gl.texParameteri(gl.TEXTURE_2D, parameter, gl.NEAREST);
    }
    const uniforms = {};
    for (const name of ['pictureSize', 'outputSize', 'origin', 'nearest']) {
      uniforms[name] = gl.getUniformLocation(program, name);
    }
    return {gl, uniforms, textureWidth: 0, textureHeight: 0};
  }

  const wantGpu = useGpu && (renderer === 'gpu' || (renderer === 'auto' && hardwareGl()));
  const gpu = wantGpu ? openGl() : null;
  const context = gpu ? null : canvas.getContext('2d', {alpha: false, desynchronized: true});
  // gpu, module (the module scales) or native (the browser scales the native picture).
  const kind = gpu ? 'gpu' : useGpu ? 'module' : 'native';
  canvas.classList.toggle('native', kind === 'native');
  let output = null;  // (width, height, mode) to the module, once it is loaded
  let placement = null;  // the module's picture_box: (picture, area, mode) to [x, y, w, h, ...]
  let memory = null;  // the module's memory as it is now
  let scaledImage = null;
  function sendOutput() {
    if (kind === 'module' && output) {
      output(canvas.width, canvas.height, MODES.indexOf(mode));
    }
  }
  let drawPending = false;

  function draw() {
    drawPending = false;
    const placed = gpu && pixels ? pictureBox() : null;
    if (!placed) {
      return;
    }
    const {gl, uniforms} = gpu;
    const [x, y, width, height, nearestX, nearestY] = placed;
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    const bottom = canvas.height - y - height;  // WebGL counts rows from the bottom
    gl.viewport(x, bottom, width, height);
    gl.uniform2f(uniforms.pictureSize, pictureWidth, pictureHeight);
    gl.uniform2f(uniforms.outputSize, width, height);
    gl.uniform2f(uniforms.origin, x, bottom);
    gl.uniform2i(uniforms.nearest, nearestX, nearestY);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }
  function drawSoon() {
    if (!drawPending) {
      drawPending = true;
      queueMicrotask(draw);
    }
  }

  // Where the picture goes in the canvas (device pixels) and whether its columns and rows are
  // taken by nearest neighbour (1) or by area weights (0), as the window's scaler does it: the
  // module's answer, or nothing before it is loaded.
  function pictureBox() {
    return placement ? placement(pictureWidth, pictureHeight, canvas.width, canvas.height,
                                 MODES.indexOf(mode)) : null;
  }

  // The canvas in the stage, in CSS pixels: the largest 4:3 box, or in the integer mode the whole
  // stage, in which the picture's box is placed as the window places it in its own.
  function box(width, height) {
    if (mode === 'integer') {
      return [width, height];
    }
    return width * 3 > height * 4 ? [height * 4 / 3, height] : [width, width * 3 / 4];
  }

  function layout() {
    const width = stage.clientWidth;
    const height = stage.clientHeight;
    if (!width || !height) {
      return;
    }
    const [w, h] = box(width, height);
    canvas.style.width = `${w}px`;
    canvas.style.height = `${h}px`;
  }
  // The canvas holds exactly as many pixels as it covers on the screen, so that the browser shows
  // them one to one.
  const resizes = new ResizeObserver((entries) => {
    for (const entry of entries) {
      if (entry.target === stage) {
        layout();
      } else if (kind !== 'native') {
        const size = entry.devicePixelContentBoxSize?.[0];
        const ratio = window.devicePixelRatio || 1;
        const width = size ? size.inlineSize : Math.round(entry.contentRect.width * ratio);
        const height = size ? size.blockSize : Math.round(entry.contentRect.height * ratio);
        if (width > 0 && height > 0 && (canvas.width !== width || canvas.height !== height)) {
          canvas.width = width;
          canvas.height = height;
          draw();
          sendOutput();
        }
      }
    }
  });
  resizes.observe(stage);
  try {
    resizes.observe(canvas, {box: 'device-pixel-content-box'});
  } catch (error) {
    resizes.observe(canvas);
  }

  return {
    kind,
    modes: MODES,
    get mode() { return mode; },
    setMode(next) {
      if (MODES.includes(next) && next !== mode) {
        mode = next;
        layout();
        drawSoon();
        sendOutput();
      }
    },
    // The part x, y, w, h of the picture changed (width x height pixels at pointer in buffer).
    show(buffer, pointer, width, height, x, y, w, h) {
      const sized = width !== pictureWidth || height !== pictureHeight;
      if (sized) {
        pictureWidth = width;
        pictureHeight = height;
        layout();
      }
      if (!pixels || pixels.buffer !== buffer || pixels.byteOffset !== pointer ||
          pixels.length !== width * height * 4) {
        pixels = new Uint8ClampedArray(buffer, pointer, width * height * 4);
        pixelsAt = pointer;
      }
      if (kind === 'module') {
        return;  // the module shows the picture scaled (showScaled)
      }
      if (!gpu) {
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
        }
        context.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
        return;
      }
      const {gl} = gpu;
      const view = new Uint8Array(buffer, pointer, width * height * 4);
      if (gpu.textureWidth !== width || gpu.textureHeight !== height) {
        gl.pixelStorei(gl.UNPACK_ROW_LENGTH, 0);
        gl.pixelStorei(gl.UNPACK_SKIP_PIXELS, 0);
        gl.pixelStorei(gl.UNPACK_SKIP_ROWS, 0);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE,
                      view);
        gpu.textureWidth = width;
        gpu.textureHeight = height;
      } else {
        gl.pixelStorei(gl.UNPACK_ROW_LENGTH, width);
        gl.pixelStorei(gl.UNPACK_SKIP_PIXELS, x);
        gl.pixelStorei(gl.UNPACK_SKIP_ROWS, y);
        gl.texSubImage2D(gl.TEXTURE_2D, 0, x, y, w, h, gl.RGBA, gl.UNSIGNED_BYTE, view);
      }
      drawSoon();
    },
    // The part x, y, w, h of the picture the module scaled to the canvas (width x height).
    showScaled(buffer, pointer, width, height, x, y, w, h) {
      if (canvas.width !== width || canvas.height !== height) {
        return;  // for a size the canvas had: the picture for its size comes next
      }
      if (!scaledImage || scaledImage.data.buffer !== buffer || scaledImage.pointer !== pointer ||
          scaledImage.width !== width || scaledImage.height !== height) {
        scaledImage = new ImageData(new Uint8ClampedArray(buffer, pointer, width * height * 4),
                                    width, height);
        scaledImage.pointer = pointer;
      }
      context.putImageData(scaledImage, 0, 0, x, y, w, h);
    },
    // The module is loaded: from now on it learns the canvas's size (with wake, so that a waiting
    // program shows its picture at the new size), it places the picture (place: the module's
    // picture box, as an array), and memory gives its memory as it is now.
    attach({output: sendToModule, wake, place, memory: moduleMemory}) {
      placement = place;
      memory = moduleMemory;
      output = (width, height, index) => {
        sendToModule(width, height, index);
        wake();
      };
      sendOutput();
    },
    // Black until the next program's first picture.
    clear() {
      pixels = null;
      if (gpu) {
        gpu.gl.clearColor(0, 0, 0, 1);
        gpu.gl.clear(gpu.gl.COLOR_BUFFER_BIT);
        gpu.textureWidth = 0;
      } else {
        context.fillStyle = '#000';
        context.fillRect(0, 0, canvas.width, canvas.height);
      }
    },
    // The native picture as a canvas of its own size (for screenshots and the checks).
    native() {
      const copy = document.createElement('canvas');
      copy.width = pictureWidth;
      copy.height = pictureHeight;
      if (pixels && pixels.length === 0 && memory) {
        // The module's memory grew since the picture came, which detached the old view of it.
        pixels = new Uint8ClampedArray(memory(), pixelsAt, pictureWidth * pictureHeight * 4);
      }
      if (pixels) {
        copy.getContext('2d').putImageData(
            new ImageData(new Uint8ClampedArray(pixels), pictureWidth, pictureHeight), 0, 0);
      }
      return copy;
    },
    layout,
    // The picture's box in the canvas, [x, y, width, height] in device pixels (for the checks).
    get box() { return kind === 'native' ? null : pictureBox()?.slice(0, 4) ?? null; },
  };
};
