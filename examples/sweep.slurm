#!/usr/bin/env bash
# examples/sweep.slurm: the sets of a sweep as a Slurm job array, one set a task.
#
# From the project's folder, with N the sets in sets.csv (its lines less the header):
#
#   N=$(( $(grep -c . sets.csv) - 1 ))
#   job=$(sbatch --parsable --array=1-"$N" examples/sweep.slurm sets.csv sweep)
#   sbatch --dependency=afterany:"$job" --wrap 'examples/sweep.sh summary sets.csv sweep'
#
# Each task runs examples/sweep.sh one for its set: its own directory sweep/<name>/, its own
# parameter file, table and exit status. The summary job writes sweep/summary.csv once all
# tasks have ended, whether they went well or not. The program is BJT_VI, or build/bjt_vi.
#SBATCH --job-name=bjt_sweep
#SBATCH --cpus-per-task=1
#SBATCH --mem=1G
#SBATCH --time=00:30:00
#SBATCH --output=slurm-%x-%A_%a.out
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: sbatch --array=1-N examples/sweep.slurm SETS.csv OUT" >&2; exit 2; }
: "${SLURM_ARRAY_TASK_ID:?not a task of a job array: sbatch --array=1-N}"
# Slurm runs a copy of this script from its spool: the project is where the job was submitted.
project=${SLURM_SUBMIT_DIR:-$PWD}
cd "$project"
export BJT_VI=${BJT_VI:-$project/build/bjt_vi}
exec "$project/examples/sweep.sh" one "$1" "$SLURM_ARRAY_TASK_ID" "$2"
