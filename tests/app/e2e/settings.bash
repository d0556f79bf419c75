# Settings helpers of the end-to-end checks (sourced after common.bash): a stored settings file with
# values that differ from every default, and a check of the values the program wrote back.

# seed_settings: writes the stored settings the next start reads.
seed_settings() {
  mkdir -p "$SKARVEL_REGISTRY_DIR" "$WORK/captures"
  cat >"$SKARVEL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.reg" <<SEED
Skarvel registry 1

[\\Software\\Skarvo]
"LANGUAGE"="E"
"EXPOLENGTH"="100"
"EXPODELAY"="250"
"EXPOCOUNT"="7"
"CAPFILE"="M42"
"CAPDIR"="$WORK/captures"
"COLORMODE"="T"
"REDBALANCE"="70"
"GREENBALANCE"="60"
"BLUEBALANCE"="50"
"GAIN"="37"
end
SEED
}

# expect_settings <label> NAME=value...: every named setting was written with exactly that value
# into the settings files (a damaged file kept aside is not read: it can be as large as 58 MB).
expect_settings() {
  local label=$1 pair name value
  shift
  for pair in "$@"; do
    name=${pair%%=*}
    value=${pair#*=}
    grep -qxF "\"$name\"=\"$value\"" "$SKARVEL_REGISTRY_DIR"/*.reg 2>/dev/null ||
      fail "$label: $name is $(grep -ho "^\"$name\"=.*" "$SKARVEL_REGISTRY_DIR"/*.reg 2>/dev/null || echo missing), expected \"$value\""
  done
}

# The values a first start writes, and those a start from seed_settings keeps.
DEFAULT_SETTINGS=(EXPOLENGTH=100 EXPODELAY=0 EXPOCOUNT=1 CAPFILE= CAPDIR= COLORMODE=F REDBALANCE=100
  GREENBALANCE=100 BLUEBALANCE=100 GAIN=10)
seeded_settings() {
  echo EXPOLENGTH=100 EXPODELAY=250 EXPOCOUNT=7 CAPFILE=M42 "CAPDIR=$WORK/captures" COLORMODE=T REDBALANCE=70 \
    GREENBALANCE=60 BLUEBALANCE=50 GAIN=37
}
