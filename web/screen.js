// The canvas that shows the running program's picture, scaled as the window scales it: sharp (area
// weights on each axis, so that a one-pixel line keeps its weight wherever it lies), integer
// (whole-number factors) or nearest, always 4:3 (integer: as close as whole factors come), at the
// canvas's size in device pixels. The scaling runs on the GPU (WebGL 2) where the browser has a
// real one, and otherwise in the module, with the window's scaler, which scales only what changed
// (a GPU in software costs ten times the CPU). A page opened with #...&scale=css gets the picture
// at its native size, scaled by the browser's nearest neighbour; renderer=gpu or renderer=software
// chooses the way.
'use strict';
window.fendrakScreen = (canvas, stage, {useGpu = true, renderer = 'auto'} = {}) => {
  const MODES = ['sharp', 'integer', 'nearest'];
  let mode = 'sharp';
  let pictureWidth = 720;
  let pictureHeight = 400;
  let pixels = null;  // the native picture, RGBA, as the module holds it

  const VERTEX = `#version 300 es
in vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;
  // Each device pixel of the canvas spans [d, d + 1) x in / out picture pixels on each axis and
  // takes every picture pixel by the part of that span it covers (sharp), or the picture pixel
  // under its centre (integer, nearest).
  const FRAGMENT = `#version 300 es
precision highp float;
precision highp int;
uniform highp sampler2D picture;
uniform vec2 pictureSize;
uniform vec2 outputSize;
uniform vec2 origin;
uniform int nearest;
out vec4 color;
void main() {
  vec2 d = vec2(floor(gl_FragCoord.x) - origin.x,
                outputSize.y - 1.0 - (floor(gl_FragCoord.y) - origin.y));
  vec2 scale = pictureSize / outputSize;
  if (nearest != 0) {
    color = vec4(texelFetch(picture, ivec2((d + 0.5) * scale), 0).rgb, 1.0);
    return;
  }
  vec2 lo = d * scale;
  vec2 hi = (d + 1.0) * scale;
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
  color = vec4(sum / (scale.x * scale.y), 1.0);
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
  let scaledImage = null;
  function sendOutput() {
    if (kind === 'module' && output) {
      output(canvas.width, canvas.height, MODES.indexOf(mode));
    }
  }
  let drawPending = false;

  function draw() {
    drawPending = false;
    if (!gpu || !pixels) {
      return;
    }
    const {gl, uniforms} = gpu;
    // The largest 4:3 box of the canvas, as the window's scaler places the picture (in the
    // integer mode the canvas is the picture's size already).
    const [x, y, width, height] = mode === 'integer' ?
        [0, 0, canvas.width, canvas.height] : fit4By3(canvas.width, canvas.height);
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    const bottom = canvas.height - y - height;  // WebGL counts rows from the bottom
    gl.viewport(x, bottom, width, height);
    gl.uniform2f(uniforms.pictureSize, pictureWidth, pictureHeight);
    gl.uniform2f(uniforms.outputSize, width, height);
    gl.uniform2f(uniforms.origin, x, bottom);
    gl.uniform1i(uniforms.nearest, mode === 'sharp' ? 0 : 1);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }
  function drawSoon() {
    if (!drawPending) {
      drawPending = true;
      queueMicrotask(draw);
    }
  }

  function fit4By3(width, height) {
    const [w, h] = width * 3 > height * 4 ? [Math.floor(height * 4 / 3), height] :
                                            [width, Math.floor(width * 3 / 4)];
    return [Math.floor((width - w) / 2), Math.floor((height - h) / 2), w, h];
  }

  // Where the picture goes in the stage, in CSS pixels: the largest 4:3 box, or in the integer
  // mode the largest block of whole-number factors of the closest shape to 4:3 (of shapes within
  // a tenth of 4:3 the largest), in device pixels.
  function box(width, height) {
    const ratio = window.devicePixelRatio || 1;
    if (mode === 'integer' && kind !== 'module') {
      const factors = integerFactors(Math.floor(width * ratio), Math.floor(height * ratio));
      if (factors) {
        return [factors.x * pictureWidth / ratio, factors.y * pictureHeight / ratio];
      }
    }
    return width * 3 > height * 4 ? [height * 4 / 3, height] : [width, width * 3 / 4];
  }
  function integerFactors(areaWidth, areaHeight) {
    const tolerance = Math.log(1.1);
    let best = null;
    for (let x = 1; x * pictureWidth <= areaWidth; ++x) {
      for (let y = 1; y * pictureHeight <= areaHeight; ++y) {
        const width = x * pictureWidth;
        const height = y * pictureHeight;
        const error = Math.abs(Math.log(width * 3 / (height * 4)));
        const area = width * height;
        let better = !best;
        if (best) {
          const close = error <= tolerance;
          const bestClose = best.error <= tolerance;
          if (close !== bestClose) {
            better = close;
          } else if (close) {
            better = area > best.area || (area === best.area && error < best.error);
          } else {
            better = error < best.error - 1e-12 ||
                     (Math.abs(error - best.error) <= 1e-12 && area > best.area);
          }
        }
        if (better) {
          best = {x, y, error, area};
        }
      }
    }
    return best;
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
    // program shows its picture at the new size).
    attach(sendToModule, wake) {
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
      if (pixels) {
        copy.getContext('2d').putImageData(
            new ImageData(new Uint8ClampedArray(pixels), pictureWidth, pictureHeight), 0, 0);
      }
      return copy;
    },
    layout,
  };
};
