// The same relay workload on a well-known Node.js room framework: rooms of 16, every message a
// client sends goes to the room's 15 others. Started by net_compare_node.sh from its scratch folder.
const { Server, Room } = require("@colyseus/core");
const { WebSocketTransport } = require("@colyseus/ws-transport");

class RelayRoom extends Room {
  onCreate() {
    this.maxClients = 16;
    this.onMessage("s", (client, m) => this.broadcast("s", m, { except: client }));
    this.onMessage("r", (client, m) => this.broadcast("r", m, { except: client }));
  }
}

const port = Number(process.argv[2] || 2567);
const server = new Server({ transport: new WebSocketTransport() });
server.define("relay", RelayRoom).filterBy(["group"]);
server.listen(port).then(() => console.log("listening " + port));
