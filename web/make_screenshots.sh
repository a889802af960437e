#!/usr/bin/env bash
# web/make_screenshots.sh [BUILD]: remakes the README's screenshots of the
# page, docs/page_wide.png and docs/page_narrow.png, from the page built in
# BUILD (default: build-web, made by the presets web with its tests, which
# bring puppeteer-core). The test web.pictures fails while they are stale.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-web}" && pwd)
BJT_PAGE_DIR="$build/page" NODE_PATH="$build/tests/web/npm/node_modules" \
  node "$here/../tests/web/page_pictures.js" make "$here/../docs"
