// The longest ride (race level 5, about six minutes) fits a link: its ride file, as the
// built-in rider keeps it, deflated and written into a link's fragment as the page writes
// it (web/page.js, pillionRideLink), takes at most 4 KB.
//   node tests/web/LinkSize.test.mjs RIDE_FILE
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const ride = readFileSync(process.argv[2]);
assert.ok(ride.toString().startsWith('# Pillion ride: race level 5, complete'), 'a completed race 5');
const data = deflateSync(ride).toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
// The build as the site names it: 16 hexadecimal digits.
const fragment = `#ride=${'0'.repeat(16)}.${data}`;
console.log(`race level 5: a ride file of ${ride.length} bytes, a link fragment of ${fragment.length} characters`);
assert.ok(fragment.length <= 4096, `${fragment.length} characters`);
