#!/usr/bin/python3
"""Lists the functions of a WebAssembly module (as wasm-dis prints it, with the functions' names)
that can be on the stack when a fiber switches: those that call emscripten_fiber_swap, and every
function that calls one of those, directly, through the function table or through an exception
handling invoke_ import. A call through the table may reach any function in the table of its
signature, so that is what it is taken to reach; an invoke_ import's target is most often a
constant index into the table, which names it. These are the only functions that asyncify needs
to instrument; the list goes to emscripten's ASYNCIFY_ONLY, one name a line.

The signatures alone would take a call through the table that never waits (the allocator's new
handler, the formatting of printf, a virtual destructor) to reach every function of its
signature that does; the functions named by the patterns after the files (fnmatch's, on the
functions' names) are those known never to reach a switch, and the paths through them are cut.

    wait_paths.py module.wat list.txt [pattern...]
"""

import fnmatch
import re
import sys

SWITCH = 'emscripten_fiber_swap'
LETTERS = {'i32': 'i', 'i64': 'j', 'f32': 'f', 'f64': 'd'}


def unescape(name):
    """wasm-dis writes the characters of a name outside its own set as \\xx."""
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


def signature(params, result):
    return (LETTERS[result] if result else 'v') + ''.join(LETTERS[p] for p in params)


def type_signature(type_name):
    """$i32_i64_=>_none as the signature letters 'vij'."""
    before, after = type_name.split('=>')
    params = [p for p in before.split('_') if p and p != 'none']
    result = after.strip('_')
    return signature(params, None if result == 'none' else result)


def line_signature(line):
    params = re.findall(r'\(param (?:\$\S+ )?(i32|i64|f32|f64)\)', line)
    result = re.search(r'\(result (i32|i64|f32|f64)\)', line)
    return signature(params, result.group(1) if result else None)


def main():
    text, output, never = sys.argv[1], sys.argv[2], sys.argv[3:]
    name_pattern = r'\$((?:\\.|[^\s()])+)'
    signatures = {}  # every function's signature, by name
    direct = {}      # function: the functions it calls directly
    indirect = {}    # function: the signatures it calls through the table
    invoked = {}     # function: the table indices it calls through an invoke_ import
    table = {}       # index: function
    current = None
    invoking = None
    for line in open(text, encoding='utf-8'):
        if line.startswith(' (func '):
            current = re.match(r' \(func ' + name_pattern, line).group(1)
            signatures[current] = line_signature(line)
            direct[current] = set()
            indirect[current] = set()
            invoked[current] = set()
        elif line.startswith(' (import ') and '(func ' in line:
            name = re.search(r'\(func ' + name_pattern, line).group(1)
            signatures[name] = line_signature(line)
        elif line.startswith(' (elem '):
            first = int(re.match(r' \(elem \(i32\.const (\d+)\)', line).group(1))
            for index, name in enumerate(re.findall(name_pattern, line)):
                table[first + index] = name
            current = None
        elif current is not None:
            if invoking is not None:
                # An invoke_ import's first argument is the table index of what it calls, most
                # often a constant.
                constant = re.match(r'\s*\(i32\.const (\d+)\)', line)
                if constant:
                    invoked[current].add(int(constant.group(1)))
                else:
                    indirect[current].add(invoking)
                invoking = None
            for target in re.findall(r'\(call ' + name_pattern, line):
                if target.startswith('invoke_'):
                    invoking = target[len('invoke_'):]
                else:
                    direct[current].add(target)
            for type_name in re.findall(r'\(call_indirect (?:\$\S+ )?\(type \$(\S+)\)', line):
                indirect[current].add(type_signature(type_name))
    for function in direct:
        direct[function].update(table[index] for index in invoked[function] if index in table)
    cut = {f for f in direct if any(fnmatch.fnmatchcase(unescape(f), p) for p in never)}
    in_table = set(table.values())
    # Back from the switch: what can reach a function that can reach it.
    reach = set()
    reaching_signatures = set()
    changed = True
    while changed:
        changed = False
        for function in direct:
            if function in reach or function in cut:
                continue
            if (SWITCH in direct[function] or direct[function] & reach or
                    indirect[function] & reaching_signatures):
                reach.add(function)
                if function in in_table:
                    reaching_signatures.add(signatures[function])
                changed = True
    # emcc reads a '.' in a listed name as a space; a name with one (a second function of the same
    # name, f.1) is matched by a wildcard there instead.
    with open(output, 'w', encoding='utf-8') as out:
        for function in sorted(reach):
            out.write(unescape(function).replace('.', '*') + '\n')
    print(f'wait paths: {len(reach)} of {len(direct)} functions can be on the stack at a switch')


if __name__ == '__main__':
    main()
