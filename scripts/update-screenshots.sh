#!/bin/bash
# Copies the wizard's pictures that the end-to-end run of the current build
# took (build/win64/e2e-artifacts/) into docs/, where README shows them. Run
# scripts/test.sh (or the e2e tests) first.
set -euo pipefail
cd "$(dirname "$0")/.."
artifacts=build/win64/e2e-artifacts
names=(wizard-start wizard-custom wizard-installing wizard-finish wizard-custom-192dpi
  wizard-cancel-question wizard-folder-reason wizard-not-enough-space wizard-step-failed
  wizard-unwritten-question wizard-unwritten-question-192dpi wizard-finish-unwritten wizard-finish-unwritten-192dpi
  wizard-custom-lines wizard-custom-lines-192dpi wizard-folder-refused wizard-folder-refused-192dpi
  wizard-installing-progress wizard-custom-installing-progress wizard-repair
  wizard-installing-progress-192dpi wizard-custom-installing-progress-192dpi wizard-repair-192dpi)
for name in "${names[@]}"; do
  if [[ ! -f "$artifacts/$name.png" ]]; then
    echo "no $artifacts/$name.png: run the end-to-end tests first" >&2
    exit 1
  fi
done
for name in "${names[@]}"; do
  cp "$artifacts/$name.png" "docs/$name.png"
done
echo "docs/: ${names[*]} updated from $artifacts"
