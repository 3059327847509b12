# Holds a Wine debug log of kestrune.exe against the rows of the expectation table.
#
#   awk -v scenario=NAME [-v events_out=FILE] -f check_relay.awk expectations.tsv LOG LOG LOG
#
# The log is read three times. The first pass finds the program's process and main thread (the
# one that registers the "Kestrune" class); the second, that thread's window procedure, window,
# device context, rendering context, cursor, instance, chosen pixel format and colour depth.
# The third turns the thread's lines into one event per line, with those by name, which is
# what the table's patterns match (the list of events goes to FILE):
#
#   call FUNCTION(ARG,...)       a call the program made (relay); numbers are their low 32 bits,
#                                8 hex digits; strings as "text"
#   ret FUNCTION(ARG,...) = VALUE  its result, with the call's arguments
#   msg WM_NAME wp=W lp=L        the window procedure entered for the program's window
#   end WM_NAME = VALUE          and left
#   class KEY=VALUE ...          the class record as the system received it
#   pfd size 40 version 1 ...    the pixel-format request as ChoosePixelFormat received it
#   trace "TEXT"                 a line sent to the debugger
#   cursor HANDLE                the cursor the default handling set over the client area
#   sound "NAME"                 the file the sound thread opened (any thread of the process)
#   exit CODE                    the process's exit code, added by the harness
#
# Every row whose scenario list names this scenario is checked; a failing row prints its
# behaviour, what was expected and what was seen. The exit status is the number of failures.

BEGIN {
    FS = "\t"
    nrows = 0
    nevents = 0
    failures = 0
    file = 0
}

FNR == 1 { file++ }

# The table: scenarios, behaviour, kind, A, B, C. Blank lines and # comments are skipped.
file == 1 {
    if ($0 ~ /^[ \t]*(#|$)/) next
    if (!in_list(scenario, $1)) next
    nrows++
    row_behaviour[nrows] = $2
    row_kind[nrows] = $3
    row_a[nrows] = $4
    row_b[nrows] = $5
    row_c[nrows] = $6
    next
}

# First pass: the program's thread.
file == 2 {
    if (main == "" && $0 ~ /:trace:class:NtUserRegisterClassExWOW name=.*->L"Kestrune" /) {
        main = thread_of($0)
        process = substr(main, 1, index(main, ":") - 1)
        wndproc = strip_zeros(field_after($0, "wndproc=0x"))
        hinstance = field_after($0, "hinst=0x")
    }
    next
}

# Second pass: its handles.
file == 3 {
    if (main == "" || thread_of($0) != main) next
    if (index($0, ":Call window proc ") && index($0, ",msg=WM_CREATE,")) {
        create_proc[strip_zeros(field_after($0, "hwnd="))] = strip_zeros(field_after($0, "window proc "))
    } else if ($0 ~ /:Ret  user32\.CreateWindowExA\(\)/ && hwnd == "") {
        hwnd = strip_zeros(field_after($0, "retval="))
        if (hwnd == "0") hwnd = ""
    } else if ($0 ~ /:Ret  user32\.GetDC\(\)/ && hdc == "") {
        hdc = strip_zeros(field_after($0, "retval="))
    } else if ($0 ~ /:Ret  opengl32\.wglCreateContext\(\)/ && hglrc == "") {
        hglrc = strip_zeros(field_after($0, "retval="))
    } else if ($0 ~ /:Ret  user32\.LoadCursorA\(\)/ && hcursor == "") {
        hcursor = strip_zeros(field_after($0, "retval="))
    } else if ($0 ~ /:Ret  gdi32\.ChoosePixelFormat\(\)/ && pixel_format == "") {
        pixel_format = hex_to_dec(field_after($0, "retval="))
    } else if ($0 ~ /:Ret  gdi32\.GetDeviceCaps\(\)/ && caps_read < 2) {
        bits_read[++caps_read] = hex_to_dec(field_after($0, "retval="))
    }
    next
}

# The program's own window procedure is the one that received its window's WM_CREATE; the
# class record's procedure is named WNDPROC only when it is that one.
file == 4 && FNR == 1 {
    own_proc = (hwnd != "" && create_proc[hwnd] == wndproc)
}

# Third pass: the events.
file == 4 {
    if ($0 ~ /^exit /) { add_event($0); next }
    if (main == "") next
    line = $0
    if (index(line, process ":") == 1 && index(line, ":trace:winmm:proc_PlaySound SoundName=L\"")) {
        name = line
        sub(/.*SoundName=L/, "", name)
        sub(/ .*/, "", name)
        add_event("sound " name)
        next
    }
    if (thread_of(line) != main) next
    body = substr(line, length(main) + 2)
    if (body ~ /^Call window proc /) {
        if (!for_the_window(body)) next
        add_event("msg " field_after(body, "msg=") " wp=" field_after(body, "wp=") " lp=" field_after(body, "lp="))
    } else if (body ~ /^Ret  window proc /) {
        if (!for_the_window(body)) next
        add_event("end " field_after(body, "msg=") " = " handle(field_after(body, "retval=")))
    } else if (body ~ /^Call [a-z0-9_]+\.[A-Za-z]/) {
        # The chosen index is named where it travels: SetPixelFormat's argument and
        # ChoosePixelFormat's result.
        labelling_format = (body ~ /^Call gdi32\.SetPixelFormat\(/)
        text = call_text(body)
        labelling_format = 0
        add_event("call " text)
        # Calls return in the reverse order of their start; each result is shown with its call.
        open_calls[++depth_calls] = text
    } else if (body ~ /^Ret  [a-z0-9_]+\.[A-Za-z]/) {
        fn = body
        sub(/^Ret  [a-z0-9_]+\./, "", fn)
        sub(/\(.*/, "", fn)
        text = fn "()"
        if (depth_calls > 0 && index(open_calls[depth_calls], fn "(") == 1) text = open_calls[depth_calls--]
        labelling_format = (fn == "ChoosePixelFormat")
        add_event("ret " text " = " handle(field_after(body, "retval=")))
        labelling_format = 0
    } else if (body ~ /^trace:class:NtUserRegisterClassExWOW name=.*->L"Kestrune" /) {
        text = body
        sub(/.*->L"Kestrune" /, "", text)
        sub(/ class=.*/, "", text)
        if (own_proc) gsub(/wndproc=0x[0-9a-fA-F]+/, "wndproc=WNDPROC", text)
        gsub(/hinst=0x[0-9a-fA-F]+/, "hinst=HINSTANCE", text)
        add_event("class name=Kestrune " text)
    } else if (body ~ /^trace:opengl:wglChoosePixelFormat [0-9A-Fa-f]+ [0-9A-Fa-f]+: size /) {
        text = body
        sub(/.*: size /, "size ", text)
        if (caps_read >= 1) sub(" color " bits_read[1] " ", " color BITSPIXEL ", text)
        add_event("pfd " text)
    } else if (body ~ /^warn:debugstr:OutputDebugStringA /) {
        text = body
        sub(/^warn:debugstr:OutputDebugStringA /, "", text)
        # "\n" stands in the log as a backslash and an n.
        if (pixel_format != "" && pixel_format != 0)
            text = replace_literal(text, "Selected: " pixel_format "\\n", "Selected: PIXELFORMAT\\n")
        if (caps_read >= 2) text = replace_literal(text, "BPP: " bits_read[2] "\\n", "BPP: BITSPIXEL\\n")
        add_event("trace " text)
    } else if (body ~ /^trace:cursor:NtUserSetCursor /) {
        text = body
        sub(/^trace:cursor:NtUserSetCursor (0x)?/, "", text)
        add_event("cursor " handle(text))
    }
    next
}

END {
    if (events_out != "") {
        for (i = 1; i <= nevents; i++) print event[i] > events_out
    }
    if (main == "") {
        print "FAIL [" scenario "] no Kestrune class registered in the log: the program did not start under the relay"
        exit 1
    }
    for (r = 1; r <= nrows; r++) {
        seen = ""
        kind = row_kind[r]
        if (kind == "has") ok = check_has(row_a[r], row_b[r])
        else if (kind == "none") ok = check_none(row_a[r], row_b[r])
        else if (kind == "count") ok = check_count(row_a[r], row_b[r] + 0)
        else if (kind == "order") ok = check_order(row_a[r], row_b[r], row_c[r])
        else if (kind == "seq") ok = check_seq(row_a[r], 1, nevents)
        else if (kind == "next") ok = check_next(row_a[r], row_b[r])
        else if (kind == "within") ok = check_within(row_a[r], row_b[r], row_c[r])
        else { ok = 0; seen = "unknown kind '" kind "'" }
        if (ok) {
            print "ok   [" scenario "] " row_behaviour[r]
        } else {
            failures++
            print "FAIL [" scenario "] " row_behaviour[r]
            print "       expected: " expected_text(r)
            print "       seen:     " seen
        }
    }
    print nrows - failures " of " nrows " rows passed (" nevents " events)"
    exit failures
}

# --- the row kinds; each leaves what it saw in `seen` -------------------------------------

# An event matches A. On failure, the events that share A's head (its first words up to the
# argument list) are shown, or B's matches when B is given.
function check_has(a, near,    i) {
    for (i = 1; i <= nevents; i++) if (event[i] ~ a) return 1
    seen = similar(near != "" ? near : head_of(a), 1, nevents)
    return 0
}

function check_none(a, from,    i, start) {
    start = 1
    if (from != "") {
        start = first_match(from, 1, nevents)
        if (start == 0) { seen = "no event " readable(from) " to start from"; return 0 }
    }
    for (i = start; i <= nevents; i++) {
        if (event[i] ~ a) { seen = "event " i ": " event[i]; return 0 }
    }
    return 1
}

function check_count(a, n,    i, c, list) {
    c = 0
    list = ""
    for (i = 1; i <= nevents; i++) {
        if (event[i] ~ a) {
            c++
            if (c <= 4) list = list (list == "" ? "" : " | ") event[i]
        }
    }
    if (c == n) return 1
    seen = c " matching: " (list == "" ? "none" : list) (c > 4 ? " | ..." : "")
    return 0
}

# From the first match of FROM on (or from the start), an event matches A before any matches B.
function check_order(a, b, from,    lo, i) {
    lo = 1
    if (from != "") {
        lo = first_match(from, 1, nevents)
        if (lo == 0) { seen = "no event " readable(from) " to start from"; return 0 }
    }
    for (i = lo; i <= nevents; i++) {
        if (event[i] ~ a) return 1
        if (event[i] ~ b) { seen = "event " i ": " event[i] " first"; return 0 }
    }
    seen = "no " readable(a) " at all"
    return 0
}

# The patterns of SEQ (separated by " >> ") match events in this order within [lo, hi].
function check_seq(seq, lo, hi,    parts, n, k, i, last) {
    n = split_seq(seq, parts)
    i = lo
    last = ""
    for (k = 1; k <= n; k++) {
        while (i <= hi && event[i] !~ parts[k]) i++
        if (i > hi) {
            seen = (k == 1 ? "" : "after event " last ", ") \
                   "no " readable(parts[k]) "; " similar(head_of(parts[k]), lo, hi)
            return 0
        }
        last = i ": " event[i]
        i++
    }
    return 1
}

# Every event matching A is followed by a call, and that next call matches B (true when there
# is no such event).
function check_next(a, b,    i, j, count) {
    count = 0
    for (i = 1; i <= nevents; i++) {
        if (event[i] !~ a) continue
        count++
        for (j = i + 1; j <= nevents && event[j] !~ /^call /; j++) ;
        if (j > nevents) continue
        if (event[j] !~ b) { seen = "event " i ": " event[i] ", then " j ": " event[j]; return 0 }
    }
    return 1
}

# Every handling of message M (from "msg M" to its "end M") inside RANGE holds SEQ; a SEQ of
# the form "!PATTERN" means that no event inside matches PATTERN. RANGE is "from PATTERN"
# (blocks after the first match), "until PATTERN" (blocks before it) or "-" (all); at least
# one block must be in range. "from P until Q" is the blocks between the two.
function check_within(m, seq, range,    lo, hi, i, j, blocks, pat, k, depth, name, until) {
    name = m
    sub(/ .*/, "", name)
    lo = 1
    hi = nevents
    if (range ~ /^from /) {
        pat = substr(range, 6)
        until = ""
        if (index(pat, " until ")) {
            until = substr(pat, index(pat, " until ") + 7)
            pat = substr(pat, 1, index(pat, " until ") - 1)
        }
        lo = first_match(pat, 1, nevents)
        if (lo == 0) { seen = "no event " readable(pat) " to start from"; return 0 }
        if (until != "") range = "until " until
    }
    if (range ~ /^until /) {
        pat = substr(range, 7)
        hi = first_match(pat, lo, nevents)
        if (hi == 0) { seen = "no event " readable(pat) " to end at"; return 0 }
    }
    blocks = 0
    for (i = lo; i <= hi; i++) {
        if (event[i] !~ ("^msg " m " ")) continue
        depth = 0
        for (j = i + 1; j <= nevents; j++) {
            if (event[j] ~ ("^msg " name " ")) depth++
            if (event[j] ~ ("^end " name " ")) { if (depth == 0) break; depth-- }
        }
        if (j > nevents) continue     # cut off by the end of the log
        blocks++
        if (seq ~ /^!/) {
            pat = substr(seq, 2)
            for (k = i + 1; k < j; k++) {
                if (event[k] ~ pat) {
                    seen = "in the " m " at event " i ": " event[k]
                    return 0
                }
            }
        } else if (!check_seq(block_pattern(seq, event[i]), i + 1, j)) {
            seen = "in the " m " at event " i " (" event[i] "): " seen
            return 0
        }
    }
    if (blocks == 0) { seen = "no " m " handled in the range"; return 0 }
    return 1
}

# VIEWPORT in a pattern stands for the viewport a size message asks for: its lParam's width and
# height, a height of 0 as 1, as glViewport's last two arguments.
function block_pattern(seq, msg,    lp, width, height) {
    if (index(seq, "VIEWPORT") == 0) return seq
    lp = field_after(msg, "lp=")
    while (length(lp) < 8) lp = "0" lp
    width = substr(lp, 5, 4)
    height = substr(lp, 1, 4)
    if (height == "0000") height = "0001"
    gsub(/VIEWPORT/, "0000" width ",0000" height, seq)
    return seq
}

# --- helpers ------------------------------------------------------------------------------

function in_list(name, list,    parts, n, k) {
    n = split(list, parts, ",")
    for (k = 1; k <= n; k++) if (parts[k] == name || parts[k] == "*") return 1
    return 0
}

# Window procedure lines for the program's window; before (or without) one, those of the
# program's class procedure.
function for_the_window(body) {
    if (hwnd != "") return strip_zeros(field_after(body, "hwnd=")) == hwnd
    return strip_zeros(field_after(body, "window proc ")) == wndproc
}

function replace_literal(text, from, to,    p) {
    p = index(text, from)
    if (p == 0) return text
    return substr(text, 1, p - 1) to substr(text, p + length(from))
}

function hex_to_dec(hex,    h, i, v) {
    h = strip_zeros(hex)
    if (length(h) > 8) h = substr(h, length(h) - 7)
    v = 0
    for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1
    return v
}

function dec_to_hex(v,    s) {
    s = sprintf("%x", v)
    return s
}

function add_event(text) {
    event[++nevents] = text
}

function thread_of(line,    parts) {
    if (match(line, /^[0-9a-f]+:[0-9a-f]+:/)) return substr(line, 1, RLENGTH - 1)
    return ""
}

# The word after KEY in TEXT, up to a comma, parenthesis or space.
function field_after(text, key,    s) {
    s = index(text, key)
    if (s == 0) return ""
    s = substr(text, s + length(key))
    sub(/[,) ].*/, "", s)
    return s
}

function strip_zeros(hex) {
    hex = tolower(hex)
    sub(/^0x/, "", hex)
    sub(/^0+/, "", hex)
    return hex == "" ? "0" : hex
}

# A hex number as the table writes it: the program's handles by name (not null ones), anything else as its
# low 32 bits in 8 digits (ints travel in 64-bit slots whose upper half is not cleared).
function handle(hex,    h) {
    h = strip_zeros(hex)
    # A failed call's null handle names nothing.
    if (h == "0") return "00000000"
    if (labelling_format && pixel_format != 0 && h == dec_to_hex(pixel_format)) return "PIXELFORMAT"
    if (h == hwnd) return "HWND"
    if (h == hdc) return "HDC"
    if (h == hglrc) return "HGLRC"
    if (h == hcursor) return "HCURSOR"
    if (h == strip_zeros(hinstance)) return "HINSTANCE"
    if (length(h) > 8) h = substr(h, length(h) - 7)
    while (length(h) < 8) h = "0" h
    return h
}

# "Call user32.CreateWindowExA(00000000,140029000 "Kestrune",...) ret=..." as
# CreateWindowExA(00000000,"Kestrune",...).
function call_text(body,    fn, args, out, n, parts, k, arg) {
    fn = body
    sub(/^Call [a-z0-9_]+\./, "", fn)
    args = fn
    sub(/\(.*/, "", fn)
    sub(/^[^(]*\(/, "", args)
    sub(/\) ret=[0-9a-fA-F]+$/, "", args)
    # Strings can hold commas; split on the commas between arguments only.
    n = split_args(args, parts)
    out = ""
    for (k = 1; k <= n; k++) {
        arg = parts[k]
        if (arg ~ /^[0-9a-fA-F]+ "/) sub(/^[0-9a-fA-F]+ /, "", arg)
        else if (arg ~ /^[0-9a-fA-F]+$/) arg = handle(arg)
        out = out (k > 1 ? "," : "") arg
    }
    return fn "(" out ")"
}

function split_args(text, parts,    n, i, c, quoted, cur) {
    n = 0
    cur = ""
    quoted = 0
    for (i = 1; i <= length(text); i++) {
        c = substr(text, i, 1)
        if (c == "\"" && substr(text, i - 1, 1) != "\\") quoted = !quoted
        if (c == "," && !quoted) { parts[++n] = cur; cur = ""; continue }
        cur = cur c
    }
    if (text != "") parts[++n] = cur
    return n
}

function split_seq(seq, parts,    n, rest, p) {
    n = 0
    rest = seq
    while ((p = index(rest, " >> ")) > 0) {
        parts[++n] = substr(rest, 1, p - 1)
        rest = substr(rest, p + 4)
    }
    parts[++n] = rest
    return n
}

function first_match(pat, lo, hi,    i) {
    for (i = lo; i <= hi; i++) if (event[i] ~ pat) return i
    return 0
}

# A pattern as a reader would write the call: without the anchors and escapes.
function readable(pat,    s) {
    s = pat
    gsub(/\\/, "", s)
    sub(/^\^/, "", s)
    sub(/\$$/, "", s)
    return s
}

# The fixed start of a pattern: its words up to the argument list or the result.
function head_of(pat,    s) {
    s = readable(pat)
    # Events without an argument list (class, pfd, trace, cursor, sound, exit): their kind.
    if (index(s, "(") == 0 && s !~ /^(msg|end) /) sub(/ .*/, "", s)
    sub(/\(.*/, "", s)
    sub(/ = .*/, "", s)
    sub(/\(\.\*/, "", s)
    sub(/ wp=.*/, "", s)
    return "^" s
}

# Up to four events matching NEAR within [lo, hi], for a failure message.
function similar(near, lo, hi,    i, c, list) {
    c = 0
    list = ""
    for (i = lo; i <= hi; i++) {
        if (index(event[i], substr(near, 2)) == 1) {
            c++
            if (c <= 4) list = list (list == "" ? "" : " | ") event[i]
        }
    }
    if (c == 0) return "no " substr(near, 2) " at all"
    return list (c > 4 ? " | ... (" c " in all)" : "")
}

function expected_text(r,    k) {
    k = row_kind[r]
    if (k == "has") return readable(row_a[r])
    if (k == "none") return "no " readable(row_a[r]) (row_b[r] != "" ? " from " readable(row_b[r]) " on" : "")
    if (k == "count") return row_b[r] " x " readable(row_a[r])
    if (k == "order") return readable(row_a[r]) ", then " readable(row_b[r])
    if (k == "seq") return readable(row_a[r])
    if (k == "next") return "after each " readable(row_a[r]) ": " readable(row_b[r])
    if (k == "within") {
        if (row_b[r] ~ /^!/) return "no " readable(substr(row_b[r], 2)) " in any " row_a[r] " (" row_c[r] ")"
        return "in every " row_a[r] " (" row_c[r] "): " readable(row_b[r])
    }
    return k
}
