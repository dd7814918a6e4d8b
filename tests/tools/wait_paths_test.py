#!/usr/bin/python3
"""hosts/web/wait_paths.py on a small module in wasm-dis's text: which functions it lists as
possibly on the stack at a fiber switch."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / 'hosts' / 'web' / 'wait_paths.py'

# sleep() switches; it and draw() are in the table with one signature. A call through an invoke_
# import names its target by a constant index (1 is sleep, 2 draw); a call_indirect of their
# signature may reach either.
MODULE = r'''(module
 (type $i32_=>_none (func (param i32)))
 (import "a" "b" (func $emscripten_fiber_swap (param i32 i32)))
 (import "a" "c" (func $invoke_vi (param i32 i32)))
 (import "a" "d" (func $invoke_v (param i32)))
 (elem (i32.const 1) $host::sleep\28\29 $draw $again.1)
 (func $host::sleep\28\29 (param $0 i32)
  (call $emscripten_fiber_swap
   (local.get $0)
   (local.get $0)
  )
 )
 (func $draw (param $0 i32)
  (nop)
 )
 (func $again.1 (param $0 i32)
  (call $host::sleep\28\29
   (local.get $0)
  )
 )
 (func $waits_by_invoke
  (call $invoke_vi
   (i32.const 1)
   (i32.const 0)
  )
 )
 (func $draws_by_invoke
  (call $invoke_vi
   (i32.const 2)
   (i32.const 0)
  )
 )
 (func $invokes_a_pointer (param $0 i32)
  (call $invoke_vi
   (local.get $0)
   (i32.const 0)
  )
 )
 (func $invokes_another_signature (param $0 i32)
  (call $invoke_v
   (local.get $0)
  )
 )
 (func $virtual_call (param $0 i32)
  (call_indirect (type $i32_=>_none)
   (local.get $0)
   (local.get $0)
  )
 )
 (func $known_not_to_wait (param $0 i32)
  (call_indirect (type $i32_=>_none)
   (local.get $0)
   (local.get $0)
  )
 )
 (func $caller
  (call $waits_by_invoke)
 )
 (func $caller_of_the_cut (param $0 i32)
  (call $known_not_to_wait
   (local.get $0)
  )
 )
)
'''


class WaitPathsTest(unittest.TestCase):
    def test_the_functions_that_can_reach_a_switch(self):
        with tempfile.TemporaryDirectory() as folder:
            module = Path(folder) / 'module.wat'
            listed = Path(folder) / 'list.txt'
            module.write_text(MODULE)
            subprocess.run([sys.executable, str(SCRIPT), str(module), str(listed),
                            'known_not_*'], check=True, capture_output=True)
            names = listed.read_text().splitlines()
        # Names as emcc reads them: escapes undone, a '.' (which it would take for a space) a
        # wildcard.
        self.assertEqual(names, sorted(['host::sleep()', 'again*1', 'waits_by_invoke',
                                        'invokes_a_pointer', 'virtual_call', 'caller']))


if __name__ == '__main__':
    unittest.main()
