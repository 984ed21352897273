// Clients for net_compare_node.sh: CLIENTS clients in rooms of 16 (ROOM_OFFSET names this worker's
// rooms), each sending a 40-byte state 20 times a second and a shot notice twice a second, as the
// UDP benchmark's clients do. Prints the messages received in the measured window.
const { Client } = require("colyseus.js");

const [port, clients, seconds, roomOffset] = process.argv.slice(2).map(Number);
const state = new Uint8Array(40);
let received = 0, measuring = false;

// A server busy with a thousand joins at once may drop a matchmaking request: it is asked again.
async function joinWithRetries(group) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await new Client("ws://127.0.0.1:" + port).joinOrCreate("relay", { group });
    } catch (e) {
      if (attempt >= 5) throw e;
      await new Promise((ok) => setTimeout(ok, 200 * attempt));
    }
  }
}

async function main() {
  const rooms = [];
  for (let i = 0; i < clients; i++) {
    const room = await joinWithRetries(roomOffset + Math.floor(i / 16));
    room.onMessage("s", () => { if (measuring) received++; });
    room.onMessage("r", () => { if (measuring) received++; });
    rooms.push(room);
  }
  const streams = setInterval(() => { for (const r of rooms) r.send("s", state); }, 50);
  const shots = setInterval(() => { for (const r of rooms) r.send("r", "syncMachineGun"); }, 500);
  await new Promise((ok) => setTimeout(ok, 2000)); // everyone settled
  process.send({ ready: true });
  await new Promise((ok) => process.once("message", ok));
  measuring = true;
  await new Promise((ok) => setTimeout(ok, seconds * 1000));
  measuring = false;
  process.send({ received });
  clearInterval(streams);
  clearInterval(shots);
  setTimeout(() => process.exit(0), 200);
}
main().catch((e) => { console.error(e); process.exit(1); });
