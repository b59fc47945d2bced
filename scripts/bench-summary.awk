# Reads benchmark console lines and prints one line per figure: its value, its goal and whether the
# goal is met ("figure" for one reported without a goal). Counters may carry k/M suffixes.
function number(text,    n, s) {
  n = text + 0; s = substr(text, length(text))
  if (s == "k") n *= 1e3; else if (s == "M") n *= 1e6; else if (s == "G") n *= 1e9
  else if (s == "m") n *= 1e-3; else if (s == "u") n *= 1e-6; else if (s == "n") n *= 1e-9
  return n
}
/^BM_/ {
  name = $1
  sub(/\/manual_time/, "", name); sub(/_median$/, "", name); sub(/\/iterations:[0-9]+/, "", name)
  goal = ""; figure = ""; met = ""; split("", val)
  for (i = 2; i <= NF; i++) {
    if ($i ~ /^goal_(lt|le|ge)_/) { split($i, kv, "="); goal = kv[1]; target = number(kv[2]) }
    else if ($i ~ /^figure_/) { split($i, kv, "="); figure = substr(kv[1], 8) }
    else if ($i ~ /^met=/) { met = substr($i, 5) }
    else if ($i ~ /^[A-Za-z0-9_]+=/) { split($i, kv, "="); val[kv[1]] = number(kv[2]) }
  }
  if (figure != "") { printf "%-52s %10.4g %-13s %-12s figure\n", name, val[figure], figure, ""; next }
  if (goal == "") next
  op = substr(goal, 6, 2); unit = substr(goal, 9)
  sign = (op == "lt") ? "<" : (op == "le") ? "<=" : ">="
  printf "%-52s %10.4g %-13s %-2s %-9g %s\n", name, val[unit], unit, sign, target, (met == "1") ? "ok" : "MISSED"
}
